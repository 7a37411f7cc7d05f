#pragma once

#include "HtmlDocument.h"

#include <QByteArray>
#include <QString>

#include <variant>

// Why a fetched body is not read as a page, in words for the user.
struct PageRefusal {
    QString reason;
};

using HtmlPageReading = std::variant<HtmlDocument, PageRefusal>;

// A fetched body as an HTML page, within the limits of DocumentParseOptions: a body over the
// size cap is refused before it is decoded, and a page the parser stopped reading at one of
// its limits is refused rather than searched half-read. The site's pages are UTF-8 whatever
// they declare; bad bytes become U+FFFD, and a stray NUL byte does not end the page.
HtmlPageReading read_html_page(const QByteArray &body);
