#pragma once

#include <gumbo.h>

#include <cstddef>

// The limits of reading an HTML page, all in this one place.
//
// The parser stops at a tree deeper than max_tree_depth, an element with more than
// max_attributes attributes, or more than max_elements elements in all; the page is then
// refused. Without them a hostile page holds the window for minutes, builds a tree tens of
// thousands of elements deep, or (formatting elements re-opened for every run of text) builds
// gigabytes of tree from a few hundred kilobytes. The limits of 400 are the parser's
// own defaults, which a widely used HTML library ships with for the open web; the element
// limit is six times the most elements of any of the 6,239 pages of Debian's documentation
// packages that bench/real-pages reads (77,659, a 3.7 MB page).
//
// Gumbo could keep every parse error with a copy of the stack of open elements: on a page full
// of unclosed tags that takes memory quadratic in the page. Nothing here reads the errors, so
// none are kept.
const GumboOptions &document_parse_options();

// The largest HTML body read at all: a larger one is refused before it is decoded. Within
// it, the slowest page the parser can be given under the limits above still takes under 2 s
// (docs/benchmarks.md); a real course page is a few dozen kilobytes.
constexpr std::size_t largest_html_page_bytes = 8'000'000;
