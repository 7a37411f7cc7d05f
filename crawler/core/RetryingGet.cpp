#include "RetryingGet.h"

#include "Console.h"
#include "DurationText.h"
#include "ServerAnswerText.h"

#include <QObject>

#include <algorithm>
#include <memory>

namespace {

struct RetryingGet {
    HttpSession &session;
    QString url;
    HeaderFields headers;
    FetchLimits limits;
    RetryPolicy policy;
    Clock &clock;
    QObject *context;
    std::function<void(const QString &)> on_retry;
    HttpSession::Reply reply;
    // When the tries without an answer began.
    Clock::TimePoint first_try;
};

// A server under load, or a gateway without its server behind it: the page is there, later.
bool means_not_now(long status)
{
    return status == 429 || status == 502 || status == 503 || status == 504;
}

// How long the run has waited, as the status bar tells it: in whole seconds, and in whole
// minutes once it is a minute or more; nothing for less than a second.
QString waited_text(std::chrono::milliseconds waited)
{
    using namespace std::chrono;
    if (waited < seconds(1))
        return {};
    const milliseconds shown = waited < minutes(1) ? milliseconds(duration_cast<seconds>(waited))
                                                   : milliseconds(duration_cast<minutes>(waited));
    return QStringLiteral("（已等待%1）").arg(duration_text(shown));
}

void try_get(const std::shared_ptr<RetryingGet> &get, std::size_t retry)
{
    get->session.get(get->url, get->headers, get->limits, [get, retry](HttpResult result) {
        const auto *error = std::get_if<FetchError>(&result);
        const auto *response = std::get_if<HttpResponse>(&result);
        const bool no_answer = error && error->failure() == FetchFailure::NoAnswer;
        const bool not_now = response && means_not_now(response->status);
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(get->clock.now()
                                                                                  - get->first_try);
        if ((!no_answer && !not_now) || waited >= get->policy.give_up_after) {
            get->reply(std::move(result));
            return;
        }
        std::chrono::milliseconds pause = get->policy.pause(retry);
        if (not_now && response->retry_after)
            pause = std::min<std::chrono::milliseconds>(*response->retry_after,
                                                        get->policy.longest_retry_after);
        // The last try comes when the limit is reached, not a pause after it.
        pause = std::min(pause, get->policy.give_up_after - waited);

        const QString reason = no_answer ? error->reason() : server_answer_text(response->status);
        console::write_line(QStringLiteral("读取失败（%1），%2后第%3次重试：%4")
                                .arg(reason, duration_text(pause))
                                .arg(retry + 1)
                                .arg(get->url));
        if (get->on_retry)
            get->on_retry(
                QStringLiteral("%1，%2后重试%3")
                    .arg(no_answer ? QStringLiteral("网络中断") : QStringLiteral("网站繁忙"),
                         duration_text(pause), waited_text(waited)));
        get->clock.call_after(pause, get->context, [get, retry] { try_get(get, retry + 1); });
    });
}

} // namespace

void http_get_retrying(HttpSession &session, const QString &url, const HeaderFields &headers,
                       const FetchLimits &limits, const RetryPolicy &policy, Clock &clock,
                       QObject *context, std::function<void(const QString &)> on_retry,
                       HttpSession::Reply reply)
{
    try_get(std::make_shared<RetryingGet>(RetryingGet{session, url, headers, limits, policy, clock,
                                                      context, std::move(on_retry),
                                                      std::move(reply), clock.now()}),
            0);
}
