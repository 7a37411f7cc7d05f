#include "RetryingGet.h"

#include "Console.h"
#include "DurationText.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace {

struct RetryingGet {
    HttpSession &session;
    QString url;
    HeaderFields headers;
    FetchLimits limits;
    RetryPolicy policy;
    QObject *context;
    std::function<void(const QString &)> on_retry;
    HttpSession::Reply reply;
};

void try_get(const std::shared_ptr<RetryingGet> &get, std::size_t retry)
{
    get->session.get(get->url, get->headers, get->limits, [get, retry](HttpResult result) {
        const auto *error = std::get_if<FetchError>(&result);
        if (!error || error->failure() != FetchFailure::NoAnswer
            || retry == get->policy.pauses.size()) {
            get->reply(std::move(result));
            return;
        }
        const std::chrono::milliseconds pause = get->policy.pauses[retry];
        console::write_line(QStringLiteral("读取失败（%1），%2后第%3次重试：%4")
                                .arg(error->reason(), duration_text(pause))
                                .arg(retry + 1)
                                .arg(get->url));
        if (get->on_retry)
            get->on_retry(QStringLiteral("%1后第%2次重试（%3）")
                              .arg(duration_text(pause))
                              .arg(retry + 1)
                              .arg(error->reason()));
        // A coarse timer may end the pause up to 5 % early: the pause lasts what the console
        // announced for it.
        QTimer::singleShot(pause, Qt::PreciseTimer, get->context,
                           [get, retry] { try_get(get, retry + 1); });
    });
}

} // namespace

void http_get_retrying(HttpSession &session, const QString &url, const HeaderFields &headers,
                       const FetchLimits &limits, const RetryPolicy &policy, QObject *context,
                       std::function<void(const QString &)> on_retry, HttpSession::Reply reply)
{
    try_get(
        std::make_shared<RetryingGet>(RetryingGet{session, url, headers, limits, policy, context,
                                                  std::move(on_retry), std::move(reply)}),
        0);
}
