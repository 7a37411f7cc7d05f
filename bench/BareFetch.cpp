/*
 * Fetches one address with a blocking libcurl transfer and returns the number of body bytes that
 * reached the write callback. Each call makes its own easy handle, so no connection is reused
 * between calls; libcurl's global setup and the header lines are made once and shared by all later
 * calls. Every failure leaves as an exception, with the handle and the list freed by their owners.
 */
#include "BareFetch.h"

#include "BrowserHeaders.h"

#include <curl/curl.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// libcurl may call this many times for one body; returning any other count than it passed in would
// abort the transfer.
size_t keep(char *data, size_t size, size_t count, void *body)
{
    static_cast<std::string *>(body)->append(data, size * count);
    return size * count;
}

struct EasyCleanup {
    void operator()(CURL *easy) const { curl_easy_cleanup(easy); }
};
struct ListCleanup {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

} // namespace

std::size_t bare_fetch(const QString &url)
{
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK)
        throw std::runtime_error("curl_global_init failed");

    const std::unique_ptr<CURL, EasyCleanup> easy(curl_easy_init());
    // The same two fields the crawler sends with every fetch.
    static const QByteArrayList field_lines = [] {
        QByteArrayList lines;
        for (const auto &[name, value] : browser_header_fields())
            lines << name + ": " + value;
        return lines;
    }();
    curl_slist *list = nullptr;
    for (const QByteArray &line : field_lines)
        list = curl_slist_append(list, line.constData());
    // The handle only borrows the list, so the list has to live until the transfer is over.
    const std::unique_ptr<curl_slist, ListCleanup> fields(list);
    if (!easy || !fields)
        throw std::runtime_error("out of memory");

    std::string body;
    const QByteArray address = url.toUtf8();
    curl_easy_setopt(easy.get(), CURLOPT_URL, address.constData());
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, fields.get());
    curl_easy_setopt(easy.get(), CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, keep);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &body);
    const CURLcode result = curl_easy_perform(easy.get());
    // Only a failed transfer counts here: an HTTP error such as 404 still returns the size of its
    // page.
    if (result != CURLE_OK)
        throw std::runtime_error(std::string("bare fetch failed: ") + curl_easy_strerror(result));
    return body.size();
}
