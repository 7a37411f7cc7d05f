/*
 * Builds ready-made answers, each function starting from the struct's defaults and setting only
 * what differs, so html keeps the default content type and redirect has an empty body.
 */
#include "CannedAnswer.h"

#include "Gzip.h"

namespace site_double {

CannedAnswer CannedAnswer::html(const QByteArray &body, int status)
{
    CannedAnswer answer;
    answer.status = status;
    answer.body = body;
    return answer;
}

CannedAnswer CannedAnswer::json(const QByteArray &body, int status)
{
    CannedAnswer answer;
    answer.status = status;
    answer.content_type = "application/json; charset=utf-8";
    answer.body = body;
    return answer;
}

CannedAnswer CannedAnswer::redirect(const QByteArray &location, int status)
{
    CannedAnswer answer;
    answer.status = status;
    answer.location = location;
    return answer;
}

CannedAnswer CannedAnswer::gzipped(const QByteArray &plain, const QByteArray &content_type)
{
    CannedAnswer answer;
    answer.content_type = content_type;
    answer.body = gzip(plain);
    // Compressed here, once; the flag below has to go with it, or nothing would announce the
    // encoding.
    answer.gzip_encoded = true;
    return answer;
}

} // namespace site_double
