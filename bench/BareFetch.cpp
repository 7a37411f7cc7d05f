#include "BareFetch.h"

#include <curl/curl.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// The two fields the crawler sends with every fetch.
const char user_agent_field[] =
    "User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/72.0.3626.81 Safari/537.36";
const char accept_field[] =
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,image/apng,*/*;"
    "q=0.8,application/signed-exchange;v=b3;q=0.9";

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
    const std::unique_ptr<curl_slist, ListCleanup> fields(
        curl_slist_append(curl_slist_append(nullptr, user_agent_field), accept_field));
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
    if (result != CURLE_OK)
        throw std::runtime_error(std::string("bare fetch failed: ") + curl_easy_strerror(result));
    return body.size();
}
