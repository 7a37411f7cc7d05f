#pragma once

#include <QByteArray>

namespace site_double {

// One complete answer the double sends for a request target, exactly as given: the double
// never compresses or alters a body itself.
struct CannedAnswer {
    int status = 200;
    QByteArray content_type = "text/html; charset=utf-8";
    QByteArray body;
    // Sent as the Location header when not empty.
    QByteArray location;
    // Sent as the Retry-After header when not empty.
    QByteArray retry_after;
    // The body is gzip data: it goes out as it is, with "Content-Encoding: gzip".
    bool gzip_encoded = false;

    static CannedAnswer html(const QByteArray &body, int status = 200);
    static CannedAnswer json(const QByteArray &body, int status = 200);
    static CannedAnswer redirect(const QByteArray &location, int status = 302);
    // The plain bytes compressed once with gzip; a non-text type by default, as a server
    // would send a file that it keeps compressed.
    static CannedAnswer gzipped(const QByteArray &plain,
                                const QByteArray &content_type = "application/octet-stream");
};

} // namespace site_double
