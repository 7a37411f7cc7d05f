#include "RetryAfter.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace std::chrono_literals;

namespace {

// Tue, 14 Nov 2023 22:13:20 GMT.
constexpr qint64 now = 1700000000;

std::string text(const std::optional<std::chrono::milliseconds> &wait)
{
    return wait ? std::to_string(wait->count()) + " ms" : std::string("nothing");
}

} // namespace

TEST(RetryAfterTest, SecondsAndDatesAreReadAndCapped)
{
    struct Case {
        const char *field;
        std::optional<std::chrono::milliseconds> wait;
    };
    const Case cases[] = {
        {"20", 20s},
        {" 7 ", 7s},
        {"0", 0s},
        {"299", 299s},
        {"300", 300s},
        {"100000", 300s},
        {"99999999999999999999999999", 300s},
        // The three forms of an HTTP date, half a minute after now.
        {"Tue, 14 Nov 2023 22:13:50 GMT", 30s},
        {"Tuesday, 14-Nov-23 22:13:50 GMT", 30s},
        {"Tue Nov 14 22:13:50 2023", 30s},
        {"Tue, 14 Nov 2023 22:00:00 GMT", 0s},
        {"Wed, 15 Nov 2023 22:13:20 GMT", 300s},
        {"", std::nullopt},
        {"soon", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(retry_after(c.field, now, 300s)), text(c.wait)) << c.field;
    // A date needs the server's own time to be told against; seconds do not.
    EXPECT_EQ(text(retry_after("Tue, 14 Nov 2023 22:13:50 GMT", std::nullopt, 300s)),
              text(std::nullopt));
    EXPECT_EQ(text(retry_after("20", std::nullopt, 300s)), text(20s));
}
