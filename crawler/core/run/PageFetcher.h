#pragma once

#include "HtmlDocument.h"
#include "HttpClient.h"
#include "JsonValue.h"
#include "OffThread.h"
#include "RunHost.h"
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
// when no answer comes, and each page parsed and read off the window's thread.
class PageFetcher {
public:
    PageFetcher(const RunOptions &options, RunHost &host);
    ~PageFetcher();
    PageFetcher(const PageFetcher &) = delete;
    PageFetcher &operator=(const PageFetcher &) = delete;

    // Fetches url and parses it as HTML (flag true) or as the video information (flag
    // false): get_html. read takes from the page what the step needs, on the worker
    // thread too, so that a large document is searched off the window's thread and only
    // what was found comes back; read must share nothing with the caller. fetched, if
    // given, runs as soon as the fetch is over, before then: a next fetch need not wait for
    // the parse.
    template <class Found>
    void get_html(const QString &url, bool flag, std::function<Found(PageReading &&)> read,
                  std::function<void(Found)> then, const std::function<void()> &fetched = {})
    {
        QObject *context = context_.get();
        fetch(
            url,
            [host = &host_, context, url, flag, read, then, fetched](QByteArray body) {
                run_off_thread(
                    context,
                    [url, body = std::move(body), flag, read] {
                        return read(parse_page(url, body, flag));
                    },
                    guarded_step(*host, [then](Found &&found) { then(std::move(found)); }));
                if (fetched)
                    fetched();
            },
            [then, fetched](FetchError error) {
                if (fetched)
                    fetched();
                then(Found(std::move(error)));
            });
    }

    // Aborts every fetch and parse under way: no then is called.
    void abandon();

private:
    static PageReading parse_page(const QString &url, const QByteArray &body, bool flag);
    // Fetches url; then gets the body of the answer, failed the reason there is none.
    void fetch(const QString &url, const std::function<void(QByteArray)> &then,
               const std::function<void(FetchError)> &failed);

    const RunOptions &options_;
    RunHost &host_;
    std::unique_ptr<HttpSession> session_;
    std::unique_ptr<QObject> context_;
};
