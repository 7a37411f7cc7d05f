#pragma once

#include <gumbo.h>

#include <cstddef>

// The limits of reading an HTML page, all in this one place.
//
// The parser stops at a tree deeper than max_tree_depth or an element with more than
// max_attributes attributes; the page is then refused. Without them a hostile page holds the
// window for minutes, or makes the parser's own tree walks overflow the stack. Real pages stay
// far below both: thousands of pages of Debian's documentation packages nest at most a few
// dozen deep (bench/real-pages), and the limits of 400 are the parser's own defaults, which a
// widely used HTML library ships with for the open web.
//
// Gumbo could keep every parse error with a copy of the stack of open elements: on a page full
// of unclosed tags that takes memory quadratic in the page. Nothing here reads the errors, so
// none are kept.
const GumboOptions &document_parse_options();

// The largest HTML body read at all: a larger one is refused before it is decoded. Within
// it, the slowest page the parser can be given under the limits above still takes under 2 s
// (docs/benchmarks.md); a real course page is a few dozen kilobytes.
constexpr std::size_t largest_html_page_bytes = 8'000'000;
