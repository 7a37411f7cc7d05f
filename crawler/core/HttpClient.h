#pragma once

#include "EventWait.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

class CurlMulti;

// Bounds on one fetch, so that a dead or hostile server cannot hang or flood the program.
struct FetchLimits {
    std::chrono::milliseconds connect_timeout{15000};
    // The fetch fails when no byte arrives for this long; the clock starts with the fetch,
    // so it also bounds the wait for the connection.
    std::chrono::milliseconds stall_timeout{30000};
    // The whole fetch, however steadily the bytes arrive: a server that sends a byte now and
    // then must not hold the window for as long as it likes.
    std::chrono::milliseconds deadline{120000};
    long max_redirects = 10;
    // Applies to the decompressed body.
    qint64 max_body_bytes = 64LL * 1024 * 1024;
};

struct HttpResponse {
    long status = 0;
    QByteArray body; // decompressed
};

// Why a fetch failed, as far as trying it again is concerned.
enum class FetchFailure {
    // No answer came whole: no connection, a reset, a time-out, a stall, a body cut short.
    // The next try may well get it.
    NoAnswer,
    // Another try would meet the same: a bad address, a limit passed, an answer that
    // cannot be read.
    WouldRepeat,
};

// A fetch that got no usable answer; what() is a short reason for the user, in Chinese
// ("无法连接服务器", "服务器长时间没有响应", ...).
class FetchError : public std::runtime_error {
public:
    FetchError(QString url, const QString &reason,
               FetchFailure failure = FetchFailure::WouldRepeat);
    const QString &url() const { return url_; }
    QString reason() const { return QString::fromUtf8(what()); }
    FetchFailure failure() const { return failure_; }

private:
    QString url_;
    FetchFailure failure_;
};

using HeaderFields = QList<QPair<QByteArray, QByteArray>>;

// GETs over one connection cache: a connection stays open from fetch to fetch (HTTP/1.1
// keep-alive), and one the server closed meanwhile is opened again, as curl does. Each fetch
// is driven from the Qt event loop (curl's multi interface, its sockets watched by socket
// notifiers and its timeouts by a timer), so that whoever waits for it keeps the thread's
// events running.
class HttpSession {
public:
    // Runs the events until the fetch under way is done.
    using Wait = Waiter;

    // By default a fetch is waited for with the user's input left aside.
    explicit HttpSession(Wait wait = {});
    ~HttpSession();
    HttpSession(const HttpSession &) = delete;
    HttpSession &operator=(const HttpSession &) = delete;

    // Redirects followed, compressed bodies decompressed, any status accepted, no cookies.
    // Sends exactly the given header fields besides Host and Accept-Encoding, which the
    // HTTP client adds itself; it adds no Accept of its own. Throws FetchError when no
    // answer arrives or a limit is passed.
    HttpResponse get(const QString &url, const HeaderFields &headers,
                     const FetchLimits &limits = {});

    // Waits as for a fetch, until done() holds.
    void wait(const WaitDone &done) const { wait_(done); }

private:
    std::unique_ptr<CurlMulti> connections_;
    Wait wait_;
};

// One GET on a session of its own, a fresh connection.
HttpResponse http_get(const QString &url, const HeaderFields &headers,
                      const FetchLimits &limits = {});
