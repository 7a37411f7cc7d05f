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

// What the page fetcher lets through: far deeper than any real page nests, and about a
// second of the parser's work on this machine (a plain page of some 20 MB).
constexpr NestingLimits believable_page_limits{10000, 200'000'000};

enum class NestingVerdict { Parse, TooDeep, TooMuchWork };

// Follows what the parser keeps open: an end tag closes only an open element of its name
// (with the elements opened after it), within the scope where the parser looks for it;
// elements closed implicitly (p, li, dd, td, tr, option ...) are closed when the parser
// closes them; formatting elements that the parser re-opens count as open. Where the
// parser's behaviour is not followed exactly, the guard errs towards more depth and more
// work, never less. The markup is UTF-8.
NestingVerdict markup_nesting_verdict(std::string_view markup, const NestingLimits &limits);
