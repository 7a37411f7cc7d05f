#pragma once

#include <cstdint>
#include <string_view>

// How much an HTML parser of the usual kind (gumbo) would have to do with a page, judged
// before it runs. The parser's time grows with the square of some shapes of markup: depth
// (every tag walks the stack of open elements), formatting elements that it re-opens after
// every closed block, many attributes on one tag. A hostile page of a few megabytes would
// hold it for minutes, and a very deep tree exhausts the call stack when freed.
struct NestingLimits {
    // Elements open at once, not counting html, head and body.
    int deepest_nesting;
    // The parser's work, in units of one step through its stack of open elements (about
    // 10 ns here); a byte costs 10 units, a tag 150.
    std::int64_t parser_work;
};

// What the page fetcher lets through: far deeper than any real page nests, and well under
// a second of the parser's work on this machine (8 MB of plain text, or about 5 MB of
// list pages, where real pages of the site are below 1 MB).
constexpr NestingLimits believable_page_limits{10000, 80'000'000};

enum class NestingVerdict { Parse, TooDeep, TooMuchWork };

// Follows what the parser keeps open: an end tag closes only an open element of its name
// (with the elements opened after it), within the scope where the parser looks for it;
// elements closed implicitly (p, li, dd, td, tr, option ...) are closed when the parser
// closes them; formatting elements that the parser re-opens count as open. Where the
// parser's behaviour is not followed exactly, the guard errs towards more depth and more
// work, never less. The markup is UTF-8.
NestingVerdict markup_nesting_verdict(std::string_view markup, const NestingLimits &limits);

// Whether markup of that many bytes is over the work limit whatever it holds, so that a
// page can be refused before it is even decoded (decoding never shortens it).
bool markup_too_long(std::size_t bytes, const NestingLimits &limits);
