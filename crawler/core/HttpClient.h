#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <variant>

class CurlMulti;
class QObject;
struct TransferEnd;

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
    // How long the server asked to wait before the next request (Retry-After, in seconds or
    // as a date), if it did.
    std::optional<std::chrono::seconds> retry_after;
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

// What a fetch came to: the answer, or why there is none.
using HttpResult = std::variant<HttpResponse, FetchError>;

// GETs over one connection cache: a connection stays open from fetch to fetch (HTTP/1.1
// keep-alive), and one the server closed meanwhile is opened again, as curl does. Each fetch
// is driven from the Qt event loop (curl's multi interface, its sockets watched by socket
// notifiers and its timeouts by a timer): it runs while the thread's events run, and its
// result comes back through the event loop. Destroying the session aborts every fetch under
// way; their results are never delivered.
class HttpSession {
public:
    using Reply = std::function<void(HttpResult)>;

    HttpSession();
    ~HttpSession();
    HttpSession(const HttpSession &) = delete;
    HttpSession &operator=(const HttpSession &) = delete;

    // Redirects followed, compressed bodies decompressed, any status accepted, no cookies.
    // Sends exactly the given header fields besides Host and Accept-Encoding, which the
    // HTTP client adds itself; it adds no Accept of its own. A fetch that gets no answer or
    // passes a limit ends in a FetchError. reply runs from the event loop, never from within
    // this call.
    void get(const QString &url, const HeaderFields &headers, const FetchLimits &limits,
             Reply reply);

private:
    struct Fetch;
    void finish(Fetch *fetch, const TransferEnd &end);
    void deliver(Reply reply, HttpResult result);

    std::unique_ptr<CurlMulti> connections_;
    std::unordered_map<Fetch *, std::unique_ptr<Fetch>> fetches_;
    // The context of every timer and delivery of the fetches: they die with the session.
    std::unique_ptr<QObject> context_;
};
