#pragma once

#include "HtmlDocument.h"
#include "HttpClient.h"
#include "JsonValue.h"
#include "RunOptions.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <variant>

class RunHost;

// What fetching a page came to: the HTML document, the video information, or why there is
// neither (a fetch that got no usable answer or a page refused; text that is not JSON).
using PageReading = std::variant<HtmlDocument, JsonValue, FetchError, JsonParseError>;

// The run's only way to the network: one connection cache for the run, fetches tried again
// when no answer comes, and each page parsed on the thread pool, off the window's thread.
class PageFetcher {
public:
    PageFetcher(const RunOptions &options, RunHost &host);
    ~PageFetcher();
    PageFetcher(const PageFetcher &) = delete;
    PageFetcher &operator=(const PageFetcher &) = delete;

    // Fetches url and parses it as HTML (flag true) or as the video information (flag
    // false): get_html.
    void get_html(const QString &url, bool flag, std::function<void(PageReading)> then);

    // Aborts the fetch and the parse under way: then is not called.
    void abandon();

private:
    const RunOptions &options_;
    RunHost &host_;
    std::unique_ptr<HttpSession> session_;
    std::unique_ptr<QObject> context_;
};
