#pragma once

#include <QByteArray>

namespace site_double {

// The bytes in gzip format, as a server sends them with "Content-Encoding: gzip".
QByteArray gzip(const QByteArray &plain);

// Gzip data that inflates to inflated_size blanks, built without holding them in memory.
QByteArray gzip_of_blanks(qint64 inflated_size);

} // namespace site_double
