#pragma once

#include "HtmlDocument.h"
#include "HttpClient.h"
#include "JsonValue.h"
#include "OffThread.h"
#include "RunOptions.h"
#include "ServerAnswerText.h"
#include "StepChain.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class RunHost;

// What fetching a page came to: the HTML document, the video information, or why there is
// neither (a fetch that got no usable answer or a page refused; text that is not JSON).
using PageReading = std::variant<HtmlDocument, JsonValue, FetchError, JsonParseError>;

// A page the server answered with an error status (404, 500, ...). It is read all the same,
// as written, and what it holds is followed; when it holds nothing the run looks for, the
// user is told what the server answered rather than that the link is missing.
struct ErrorPage {
    QString url;
    long status = 0;

    // "网站答复 404（没有这个页面）：http://…"
    QString text() const;
    // The same without the address, for the run's log.
    QString reason() const;
};

// The run's only way to the network: one connection cache for the run, fetches tried again
// when no answer comes, and each page parsed and read off the window's thread.
class PageFetcher {
public:
    // The pages are parsed and searched on pool.
    PageFetcher(const RunOptions &options, RunHost &host, QThreadPool &pool);
    ~PageFetcher();
    PageFetcher(const PageFetcher &) = delete;
    PageFetcher &operator=(const PageFetcher &) = delete;

    // Fetches url and parses it as HTML (flag true) or as the video information (flag
    // false): get_html. read takes from the page what the step needs, on the worker
    // thread too, so that a large document is searched off the window's thread and only
    // what was found comes back; read must share nothing with the caller. It is told when
    // the server answered with an error status. fetched, if given, runs as soon as the
    // fetch is over, before then: a next fetch need not wait for the parse. A fetch that got
    // no answer for as long as the retry policy waits ends in a NoAnswer FetchError: the
    // site is gone.
    template <class Found>
    void get_html(const QString &url, bool flag,
                  std::function<Found(PageReading &&, const std::optional<ErrorPage> &)> read,
                  std::function<void(Found)> then, const std::function<void()> &fetched = {})
    {
        fetch(
            url,
            [this, url, flag, read, then, fetched](HttpResponse response) {
                std::optional<ErrorPage> error_page;
                if (is_error_status(response.status))
                    error_page = ErrorPage{url, response.status};
                run_off_thread(
                    pool_, steps_.context(),
                    [url, body = std::move(response.body), flag, read, error_page] {
                        return read(parse_page(url, body, flag), error_page);
                    },
                    steps_.then<Found &&>([then](Found &&found) { then(std::move(found)); }));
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
    // Fetches url; then gets the answer, failed the reason there is none.
    void fetch(const QString &url, const std::function<void(HttpResponse)> &then,
               const std::function<void(FetchError)> &failed);

    const RunOptions &options_;
    RunHost &host_;
    QThreadPool &pool_;
    std::unique_ptr<HttpSession> session_;
    StepChain steps_;
};
