/*
 * Streams a URL's body to disk through libcurl as it arrives, without holding the whole of it in
 * memory. download_file opens the file before any connection is made, transfer runs the blocking
 * request and hands back its failure as text, empty for success, and write_to_file is the callback
 * curl gives each chunk to. The Target they share holds the stream and the byte count. Failures
 * become an exception only in download_file, once the partial file has been dealt with.
 */
#include "FileDownload.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace {

struct Target {
    std::ofstream file;
    std::uint64_t written = 0;
};

size_t write_to_file(char *data, size_t size, size_t count, void *user)
{
    auto *target = static_cast<Target *>(user);
    const size_t length = size * count;
    target->file.write(data, static_cast<std::streamsize>(length));
    // A count other than the chunk's length makes curl abort, so a full disk ends the transfer at
    // once.
    if (!target->file)
        return 0;
    target->written += length;
    return length;
}

// The handle is set up here rather than by Quorlen's network layer: the stand-in plays another
// maker's program, and links neither Qt nor anything of Quorlen's.
std::string transfer(const std::string &url, Target &target)
{
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(),
                                                                   curl_easy_cleanup);
    if (!easy)
        return "curl cannot start";
    char detail[CURL_ERROR_SIZE] = {};
    CURL *handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
    // Without this, a 404's error page would be saved as the file and count as success.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 15L);
    // Gives up on a server that sends nothing for half a minute.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, write_to_file);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &target);

    const CURLcode result = curl_easy_perform(handle);
    if (result == CURLE_OK)
        return {};
    // Curl leaves the buffer empty for failures it has no details on; the generic text then keeps
    // the message from being empty, which would read as success.
    return detail[0] != '\0' ? detail : curl_easy_strerror(result);
}

} // namespace

std::uint64_t download_file(const std::string &url, const std::string &path)
{
    const std::filesystem::path file_path = std::filesystem::u8path(path);
    Target target;
    // A file already at path is emptied here, before the request, so a failed download loses it.
    target.file.open(file_path, std::ios::binary | std::ios::trunc);
    if (!target.file)
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));

    std::string failure = transfer(url, target);
    // Closing flushes the last buffered bytes, which can still fail, so the stream is checked only
    // afterwards.
    target.file.close();
    if (failure.empty() && !target.file)
        failure = "cannot finish writing " + path;
    if (!failure.empty()) {
        // The error_code overload keeps a failed removal from throwing in place of the download's
        // own message.
        std::error_code ignored;
        std::filesystem::remove(file_path, ignored);
        throw std::runtime_error("cannot download " + url + ": " + failure);
    }
    return target.written;
}
