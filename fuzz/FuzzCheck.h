#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A property the parsers promise for every input; a broken one is a finding, reported
// to libFuzzer as a crash so that it keeps the input.
inline void require(bool holds, const char *property)
{
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

// The fetcher decodes every answer as UTF-8, bad bytes becoming U+FFFD; so do the targets.
inline QString decoded(const std::uint8_t *data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<int>(size));
}
