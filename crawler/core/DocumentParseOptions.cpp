#include "DocumentParseOptions.h"

const GumboOptions &document_parse_options()
{
    static const GumboOptions options = [] {
        GumboOptions keep_no_errors = kGumboDefaultOptions;
        keep_no_errors.max_errors = 0;
        return keep_no_errors;
    }();
    return options;
}
