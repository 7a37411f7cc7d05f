#pragma once

#include <gumbo.h>

// The options every HTML document is parsed with. Gumbo keeps every parse error with a
// copy of the stack of open elements: on a page full of unclosed tags that takes memory
// quadratic in the page (gigabytes for 200 KB). Nothing here reads the errors, so none
// are kept.
const GumboOptions &document_parse_options();
