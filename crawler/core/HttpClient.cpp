#include "HttpClient.h"

#include "CurlSetup.h"
#include "DurationText.h"

#include <curl/curl.h>

#include "CurlMulti.h"

#include <QTimer>

#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

struct EasyCleanup {
    void operator()(CURL *easy) const { curl_easy_cleanup(easy); }
};
struct ListCleanup {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyCleanup>;
using HeaderList = std::unique_ptr<curl_slist, ListCleanup>;

// What one transfer gathers while curl runs it.
struct Transfer {
    QByteArray body;
    qint64 max_body_bytes = 0;
    bool over_limit = false;
    Clock::time_point last_activity = Clock::now();
};

size_t take_body(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const size_t length = size * count;
    transfer->last_activity = Clock::now();
    if (transfer->body.size() + static_cast<qint64>(length) > transfer->max_body_bytes) {
        transfer->over_limit = true;
        return 0; // any other count than the one given makes curl stop with a write error
    }
    transfer->body.append(data, static_cast<int>(length));
    return length;
}

size_t note_header(char *, size_t size, size_t count, void *user)
{
    static_cast<Transfer *>(user)->last_activity = Clock::now();
    return size * count;
}

// "64 MiB", "512 KiB", "1000 字节": the body limit as the user reads it.
QString size_text(qint64 bytes)
{
    constexpr qint64 kib = 1024;
    constexpr qint64 mib = kib * kib;
    if (bytes >= mib && bytes % mib == 0)
        return QStringLiteral("%1 MiB").arg(bytes / mib);
    if (bytes >= kib && bytes % kib == 0)
        return QStringLiteral("%1 KiB").arg(bytes / kib);
    return QStringLiteral("%1 字节").arg(bytes);
}

struct Failure {
    QString reason;
    FetchFailure kind;
};

Failure failure_for(CURLcode code, const char *curl_detail, const Transfer &transfer,
                    const FetchLimits &limits, bool past_deadline)
{
    const auto no_answer = [](const QString &reason) {
        return Failure{reason, FetchFailure::NoAnswer};
    };
    const auto would_repeat = [](const QString &reason) {
        return Failure{reason, FetchFailure::WouldRepeat};
    };
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        // A network that is down for a moment often shows first as a name not found.
        return no_answer(QStringLiteral("找不到服务器"));
    case CURLE_COULDNT_CONNECT:
        return no_answer(QStringLiteral("无法连接服务器"));
    case CURLE_OPERATION_TIMEDOUT:
        // A server that answered, only too slowly, would be as slow again.
        if (past_deadline)
            return would_repeat(
                QStringLiteral("服务器%1内没有传完页面").arg(duration_text(limits.deadline)));
        return no_answer(QStringLiteral("连接超时"));
    case CURLE_TOO_MANY_REDIRECTS:
        return would_repeat(QStringLiteral("重定向次数过多"));
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return no_answer(QStringLiteral("服务器在传输中断开了连接"));
    case CURLE_GOT_NOTHING:
        return no_answer(QStringLiteral("服务器没有返回任何内容"));
    case CURLE_BAD_CONTENT_ENCODING:
        return would_repeat(QStringLiteral("页面内容无法解压"));
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return would_repeat(QStringLiteral("网址无效"));
    case CURLE_WRITE_ERROR:
        if (transfer.over_limit)
            return would_repeat(QStringLiteral("页面内容超过 ") + size_text(limits.max_body_bytes));
        break;
    default:
        break;
    }
    // The details quote the system's own messages, in its local 8-bit text: the ANSI code
    // page on Windows, the locale's encoding elsewhere.
    if (curl_detail[0] != '\0')
        return would_repeat(QString::fromLocal8Bit(curl_detail));
    return would_repeat(QString::fromUtf8(curl_easy_strerror(code)));
}

// Exactly the given fields; an Accept that the caller leaves out is removed, not
// defaulted by curl.
HeaderList header_list(const HeaderFields &headers)
{
    curl_slist *list = nullptr;
    bool has_accept = false;
    const auto append = [&list](const QByteArray &line) {
        curl_slist *longer = curl_slist_append(list, line.constData());
        if (!longer)
            throw std::bad_alloc();
        list = longer;
    };
    for (const auto &[name, value] : headers) {
        has_accept = has_accept || name.compare("Accept", Qt::CaseInsensitive) == 0;
        // "Name;" is curl's way of sending a field with an empty value.
        append(value.isEmpty() ? name + ';' : name + ": " + value);
    }
    if (!has_accept)
        append("Accept:");
    return HeaderList(list);
}

} // namespace

FetchError::FetchError(QString url, const QString &reason, FetchFailure failure)
    : std::runtime_error(reason.toStdString()), url_(std::move(url)), failure_(failure)
{
}

// One fetch under way: its handle, what it sends and what it gathers.
struct HttpSession::Fetch {
    QString url;
    FetchLimits limits;
    Easy easy;
    HeaderList header_fields;
    QByteArray address;
    Transfer transfer;
    char curl_detail[CURL_ERROR_SIZE] = {};
    // The wait for data is cut short as soon as the server has been silent for longer than
    // the stall limit; the deadline of the whole fetch is curl's own.
    std::unique_ptr<QTimer> stall_watch;
    Reply reply;
};

HttpSession::HttpSession() : context_(std::make_unique<QObject>()) {}

HttpSession::~HttpSession()
{
    // The transfers leave curl before their handles go.
    connections_.reset();
}

void HttpSession::deliver(Reply reply, HttpResult result)
{
    // From the event loop: whoever gets the result may end the session.
    QMetaObject::invokeMethod(
        context_.get(),
        [reply = std::move(reply), result = std::move(result)]() mutable {
            reply(std::move(result));
        },
        Qt::QueuedConnection);
}

void HttpSession::get(const QString &url, const HeaderFields &headers, const FetchLimits &limits,
                      Reply reply)
{
    if (!connections_) {
        try {
            connections_ = std::make_unique<CurlMulti>();
        } catch (const std::runtime_error &error) {
            deliver(std::move(reply), FetchError(url, QString::fromUtf8(error.what())));
            return;
        }
    }

    auto fetch = std::make_unique<Fetch>();
    fetch->easy.reset(curl_easy_init());
    if (!fetch->easy) {
        deliver(std::move(reply), FetchError(url, QStringLiteral("网络功能无法启动")));
        return;
    }
    fetch->url = url;
    fetch->limits = limits;
    fetch->reply = std::move(reply);
    fetch->transfer.max_body_bytes = limits.max_body_bytes;
    fetch->header_fields = header_list(headers);
    fetch->address = url.toUtf8();

    CURL *handle = fetch->easy.get();
    try {
        set_up_transfer(handle,
                        {fetch->address.constData(), limits.connect_timeout, limits.max_redirects,
                         note_header, take_body, &fetch->transfer});
        send_header_fields(handle, fetch->header_fields.get());
        decode_any_content_coding(handle);
        limit_whole_transfer(handle, limits.deadline);
        keep_failure_detail(handle, fetch->curl_detail);
    } catch (const std::runtime_error &error) {
        deliver(std::move(fetch->reply), FetchError(url, QString::fromUtf8(error.what())));
        return;
    }

    Fetch *const started = fetch.get();
    started->stall_watch = std::make_unique<QTimer>();
    started->stall_watch->setSingleShot(true);
    QObject::connect(started->stall_watch.get(), &QTimer::timeout, context_.get(), [this, started] {
        const auto silent_for = Clock::now() - started->transfer.last_activity;
        if (silent_for < started->limits.stall_timeout) {
            started->stall_watch->start(std::chrono::duration_cast<std::chrono::milliseconds>(
                started->limits.stall_timeout - silent_for));
            return;
        }
        connections_->remove(started->easy.get());
        std::unique_ptr<Fetch> stalled = std::move(fetches_[started]);
        fetches_.erase(started);
        // The timer is the sender of this very signal.
        stalled->stall_watch.release()->deleteLater();
        deliver(std::move(stalled->reply),
                FetchError(stalled->url, QStringLiteral("服务器长时间没有响应"),
                           FetchFailure::NoAnswer));
    });
    try {
        // curl asks for its first action through its timer, which runs from the event loop.
        connections_->add(handle,
                          [this, started](const TransferEnd &end) { finish(started, end); });
    } catch (const std::runtime_error &error) {
        deliver(std::move(started->reply), FetchError(url, QString::fromUtf8(error.what())));
        return;
    }
    started->stall_watch->start(limits.stall_timeout);
    fetches_.emplace(started, std::move(fetch));
}

void HttpSession::finish(Fetch *fetch, const TransferEnd &end)
{
    const std::unique_ptr<Fetch> done = std::move(fetches_[fetch]);
    fetches_.erase(fetch);
    done->stall_watch->stop();
    if (end.multi_failure) {
        deliver(std::move(done->reply),
                FetchError(done->url, QString::fromUtf8(curl_multi_strerror(*end.multi_failure))));
        return;
    }
    CURL *handle = done->easy.get();
    if (end.result != CURLE_OK) {
        // A request that went out had its connection: it was the deadline of the whole
        // fetch that ended it, not the wait for the connection.
        long sent = 0;
        curl_easy_getinfo(handle, CURLINFO_REQUEST_SIZE, &sent);
        const Failure failure =
            failure_for(end.result, done->curl_detail, done->transfer, done->limits, sent > 0);
        deliver(std::move(done->reply), FetchError(done->url, failure.reason, failure.kind));
        return;
    }
    HttpResponse response;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
    // curl reads both forms of the field, a date as the seconds from now until then.
    curl_off_t retry_after = 0;
    if (curl_easy_getinfo(handle, CURLINFO_RETRY_AFTER, &retry_after) == CURLE_OK
        && retry_after > 0)
        response.retry_after = std::chrono::seconds(retry_after);
    response.body = std::move(done->transfer.body);
    deliver(std::move(done->reply), std::move(response));
}
