/*
 * Builds the header fields once, on the first call, and returns a reference to that same constant
 * list every time.
 */
#include "BrowserHeaders.h"

const HeaderFields &browser_header_fields()
{
    static const HeaderFields fields = {
        {"User-Agent",
         "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/72.0.3626.81 Safari/537.36"},
        {"Accept",
         "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,image/apng,*/*;"
         "q=0.8,application/signed-exchange;v=b3;q=0.9"},
    };
    return fields;
}
