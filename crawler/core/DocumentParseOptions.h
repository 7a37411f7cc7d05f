#pragma once

struct GumboInternalOptions;

// The limits of parsing an HTML page, stated here once; the page reader (HtmlPageReader.h)
// holds the one on a page's size.
//
// The parser stops at a tree deeper than tree_depth, an element with more than attributes
// attributes, or more than elements elements in all; the page is then refused. Without them
// a hostile page holds the window for minutes, builds a tree tens of thousands of elements
// deep, or (formatting elements re-opened for every run of text) builds gigabytes of tree
// from a few hundred kilobytes. The limits of 400 are the parser's own defaults, which a
// widely used HTML library ships with for the open web; the element limit is six times the
// most elements of any of the 6,239 pages of Debian's documentation packages that
// bench/real-pages reads (77,659, a 3.7 MB page).
struct DocumentParseLimits {
    unsigned int tree_depth;
    int attributes;
    int elements;
};
inline constexpr DocumentParseLimits document_parse_limits{400, 400, 500'000};

// The parser's options with these limits on (GumboOptions, named here by its tag so that the
// parser's header stays inside the core's sources).
//
// Gumbo could keep every parse error with a copy of the stack of open elements: on a page full
// of unclosed tags that takes memory quadratic in the page. Nothing here reads the errors, so
// none are kept.
const GumboInternalOptions &document_parse_options();
