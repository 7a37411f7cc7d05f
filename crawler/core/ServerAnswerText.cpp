/*
 * Puts an HTTP status into words for the user, the number followed by a short Chinese meaning, and
 * tells error statuses from the rest.
 */
#include "ServerAnswerText.h"

namespace {

QString meaning(long status)
{
    switch (status) {
    case 400:
        return QStringLiteral("请求无效");
    case 401:
    case 403:
        return QStringLiteral("拒绝访问");
    case 404:
        return QStringLiteral("没有这个页面");
    case 410:
        return QStringLiteral("页面已被删除");
    case 429:
        return QStringLiteral("请求太多");
    case 500:
        return QStringLiteral("服务器内部出错");
    case 502:
        return QStringLiteral("网关出错");
    case 503:
        return QStringLiteral("服务器繁忙");
    case 504:
        return QStringLiteral("网关超时");
    default:
        // Statuses without a case of their own fall back by class: 507 reads as a server error,
        // 418 as a refused request.
        return status >= 500 ? QStringLiteral("服务器出错") : QStringLiteral("请求被拒绝");
    }
}

} // namespace

QString server_answer_text(long status)
{
    return QStringLiteral("网站答复 %1（%2）").arg(status).arg(meaning(status));
}

bool is_error_status(long status)
{
    return status >= 400;
}
