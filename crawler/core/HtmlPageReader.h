#pragma once

#include "HtmlDocument.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <variant>

// The largest HTML body read at all: a larger one is refused before it is parsed. Within it,
// the slowest page the parser can be given under its limits (DocumentParseOptions.h) still
// takes under 2 s (docs/benchmarks.md); a real course page is a few dozen kilobytes.
inline constexpr std::size_t largest_html_page_bytes = 8'000'000;

// Why a fetched body is not read as a page.
struct PageRefusal {
    enum class Reason { TooLarge, TreeTooDeep, TooManyAttributes, TooManyElements };
    Reason reason;
    // The size of the refused body.
    std::size_t body_bytes;

    // The reason in words for the user.
    QString text() const;
};

using HtmlPageReading = std::variant<HtmlDocument, PageRefusal>;

// A fetched body as an HTML page, within the limits of DocumentParseOptions: a body over the
// size cap is refused before it is parsed, and a page the parser stopped reading at one of
// its limits is refused rather than searched half-read. The site's pages are UTF-8 whatever
// they declare; the parser turns bad bytes into U+FFFD, and a stray NUL byte does not end
// the page.
HtmlPageReading read_html_page(const QByteArray &body);
