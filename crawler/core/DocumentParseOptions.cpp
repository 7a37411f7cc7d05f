#include "DocumentParseOptions.h"

const GumboOptions &document_parse_options()
{
    static const GumboOptions options = [] {
        GumboOptions limited = kGumboDefaultOptions;
        limited.max_tree_depth = 400;
        limited.max_attributes = 400;
        limited.max_elements = 500'000;
        limited.max_errors = 0;
        return limited;
    }();
    return options;
}
