#pragma once

#include <QByteArray>

#include <chrono>
#include <optional>

// How long a server asks to be left alone before the next request: its Retry-After field, a
// number of seconds or an HTTP date (told against now, in seconds since 1970), never less
// than nothing and at most cap, so that a server's mistake cannot hold a download for hours.
// Nothing when the field is empty or says neither, or is a date and now is not known.
std::optional<std::chrono::milliseconds>
retry_after(const QByteArray &field, std::optional<qint64> now, std::chrono::milliseconds cap);
