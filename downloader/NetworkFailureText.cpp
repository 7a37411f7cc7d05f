/*
 * Puts curl's result codes and HTTP statuses into Chinese sentences for the user. Codes that call
 * for the same action share one text, and the defaults catch the rest.
 */
#include "NetworkFailureText.h"

QString network_failure_text(CURLcode result)
{
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("找不到服务器（请检查电脑是否连上了网络）");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("连不上服务器（网络断了，或服务器暂时关闭）");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("服务器长时间没有响应，或传得太慢");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return QStringLiteral("服务器在传输中断开了连接");
    // Certificates are valid only between two dates, so a wrong clock makes the check fail; hence
    // the advice about date and time.
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("和服务器的安全连接没有建立起来（请检查电脑的日期和时间是否正确）");
    case CURLE_TOO_MANY_REDIRECTS:
        return QStringLiteral(
            "视频地址转来转去，始终没有到达视频（服务器设置有误），请告诉学校的网站管理员");
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QStringLiteral(
            "视频地址被转到了下载器不能打开的地址（不是 http 或 https），请告诉学校的网站管理员");
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("视频地址无效，请告诉学校的网站管理员");
    case CURLE_OUT_OF_MEMORY:
        return QStringLiteral("电脑内存不够了，请关掉一些程序后点“重试”");
    case CURLE_BAD_CONTENT_ENCODING:
        return QStringLiteral("服务器发来的视频无法解开，请稍后点“重试”");
    // The number stays in the text so that a helper can look up the code.
    default:
        return QStringLiteral("下载出错（网络功能的错误 %1），请稍后点“重试”")
            .arg(static_cast<int>(result));
    }
}

QString refusal_text(long status, bool passing)
{
    const QString answer = QStringLiteral("HTTP %1").arg(status);
    // passing matters only in the default branch: 404 and 403 read the same either way, while 503
    // with passing true gives 服务器暂时不能提供视频（HTTP 503）.
    switch (status) {
    case 404:
    case 410:
        return QStringLiteral("服务器上没有这个视频（%1）").arg(answer);
    case 401:
    case 403:
        return QStringLiteral("服务器不允许下载这个视频（%1）").arg(answer);
    default:
        return passing ? QStringLiteral("服务器暂时不能提供视频（%1）").arg(answer)
                       : QStringLiteral("服务器拒绝了下载（%1），请稍后点“重试”").arg(answer);
    }
}
