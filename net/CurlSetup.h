#pragma once

#include <curl/curl.h>

#include <chrono>

// What every transfer of the program asks of libcurl alike, a page the crawler fetches as
// much as a video the downloader keeps: a GET over http or https only, a redirect to any
// other scheme (file:, ftp:) refused, redirects followed up to a limit, a bounded wait for
// the connection, no signals (curl shares its thread with the program's events), the
// certificate folder where it is the better choice (CertificateFolder.h), and what the
// server sends handed to the receiver's two functions.
struct CurlSetup {
    // libcurl keeps its own copy.
    const char *url;
    std::chrono::milliseconds connect_timeout;
    long max_redirects;
    // Called with every header line and every piece of the body, and with receiver.
    curl_write_callback on_header;
    curl_write_callback on_body;
    void *receiver;
};

// Each of these throws std::runtime_error with a message for the user when this libcurl
// refuses what it is asked: a transfer that runs without all it was set up with could, say,
// follow a redirect to a file on this computer.

void set_up_transfer(CURL *easy, const CurlSetup &setup);

// What only some transfers ask for besides.

// Exactly these fields besides the ones curl adds; the list must outlive the transfer.
void send_header_fields(CURL *easy, curl_slist *fields);
// Asks for every content coding curl can decode, and has the body decoded.
void decode_any_content_coding(CURL *easy);
// The whole transfer ends after this long, however steadily the bytes arrive.
void limit_whole_transfer(CURL *easy, std::chrono::milliseconds deadline);
// Curl's own words for a failure, kept in buffer, which must outlive the transfer.
void keep_failure_detail(CURL *easy, char (&buffer)[CURL_ERROR_SIZE]);
// The transfer ends when it stays slower than bytes_per_second for as long as time.
void give_up_below(CURL *easy, long bytes_per_second, std::chrono::seconds time);
// ready is called with receiver once the connection is made, just before the request goes.
void on_request_ready(CURL *easy, curl_prereq_callback ready, void *receiver);
// Curl hands the body over in pieces of at most this many bytes.
void receive_in_pieces_of(CURL *easy, long bytes);
// Asks for a byte range ("100-"); the text must outlive the transfer.
void ask_for_range(CURL *easy, const char *range);
