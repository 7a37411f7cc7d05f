/*
 * Copies the parser's defaults and overrides the limits on first use, then returns that one
 * constant object to every caller.
 */
#include "DocumentParseOptions.h"

#include <gumbo.h>

const GumboOptions &document_parse_options()
{
    static const GumboOptions options = [] {
        GumboOptions limited = kGumboDefaultOptions;
        limited.max_tree_depth = document_parse_limits.tree_depth;
        limited.max_attributes = document_parse_limits.attributes;
        limited.max_elements = document_parse_limits.elements;
        limited.max_errors = 0;
        return limited;
    }();
    return options;
}
