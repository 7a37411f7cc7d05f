// The video-information answer: parsed without parentheses, then the MP4 address read.
#include "FuzzCheck.h"
#include "JsonValue.h"
#include "VideoLocation.h"

// Reads an address out of arbitrary decoded text. The two JSON exceptions count as a normal
// refusal of the input and end with 0; a parenthesis left in the address fails.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        const JsonValue information = JsonValue::parse_without_parentheses(decoded(data, size));
        const QString address = video_location::mp4_address(information);
        require(!address.contains(QLatin1Char('(')) && !address.contains(QLatin1Char(')')),
                "no parenthesis survives the parse");
    } catch (const JsonParseError &) {
    } catch (const JsonAccessError &) {
    }
    return 0;
}
