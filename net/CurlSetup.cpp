/*
 * Sets options on a libcurl handle that the caller owns. Each option set here goes through
 * check(), so the first refusal throws and the options after it stay unset. set_up_transfer lays
 * the common ground, and the other functions each add one demand to the same handle.
 */
#include "CurlSetup.h"

#include "CertificateFolder.h"

#include <stdexcept>

namespace {

void check(CURLcode result)
{
    if (result != CURLE_OK)
        throw std::runtime_error("网络功能无法启动");
}

long milliseconds(std::chrono::milliseconds duration)
{
    // curl_easy_setopt is variadic and reads a long for these options, so the count, which may be
    // wider, must be converted first: 3 s goes in as 3000.
    return static_cast<long>(duration.count());
}

} // namespace

void set_up_transfer(CURL *easy, const CurlSetup &setup)
{
    check(curl_easy_setopt(easy, CURLOPT_URL, setup.url));
    check(curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L));
    // Also holds for every redirect, before its connection.
    check(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
    check(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L));
    check(curl_easy_setopt(easy, CURLOPT_MAXREDIRS, setup.max_redirects));
    check(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(setup.connect_timeout)));
    check(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
    check(curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, setup.on_header));
    check(curl_easy_setopt(easy, CURLOPT_HEADERDATA, setup.receiver));
    check(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, setup.on_body));
    check(curl_easy_setopt(easy, CURLOPT_WRITEDATA, setup.receiver));
    use_certificate_folder(easy);
}

void send_header_fields(CURL *easy, curl_slist *fields)
{
    check(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, fields));
}

void decode_any_content_coding(CURL *easy)
{
    // The empty text is curl's way of naming every coding it can decode.
    check(curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, ""));
}

void limit_whole_transfer(CURL *easy, std::chrono::milliseconds deadline)
{
    // Name lookup, connecting and redirects count towards this limit too, so it can end a transfer
    // before the connect timeout does.
    check(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, milliseconds(deadline)));
}

void keep_failure_detail(CURL *easy, char (&buffer)[CURL_ERROR_SIZE])
{
    check(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, buffer));
}

void give_up_below(CURL *easy, long bytes_per_second, std::chrono::seconds time)
{
    // Curl needs both options: with either left at zero, a slow transfer is not ended.
    check(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, bytes_per_second));
    check(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(time.count())));
}

void on_request_ready(CURL *easy, curl_prereq_callback ready, void *receiver)
{
    // The value that ready returns decides: CURL_PREREQFUNC_ABORT ends the transfer with the
    // request unsent.
    check(curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, ready));
    check(curl_easy_setopt(easy, CURLOPT_PREREQDATA, receiver));
}

void receive_in_pieces_of(CURL *easy, long bytes)
{
    check(curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, bytes));
}

void ask_for_range(CURL *easy, const char *range)
{
    // Curl writes the "bytes=" of the header itself, so range holds only the part after it.
    check(curl_easy_setopt(easy, CURLOPT_RANGE, range));
}
