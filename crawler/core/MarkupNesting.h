#pragma once

#include <QString>

// Whether the markup opens more than limit elements without closing them, counted the
// way a browser would roughly see it: void elements, self-closing tags, elements that the
// next of their kind closes, comments and the raw text of scripts and styles open nothing. The HTML parser takes time quadratic in the
// nesting depth (a hostile page of 500 KB holds it for a minute), so pages that nest far
// deeper than any real page are refused before they reach it.
bool markup_nesting_exceeds(const QString &markup, int limit);
