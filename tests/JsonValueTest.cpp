#include "JsonValue.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <functional>

TEST(JsonValueTest, ParenthesesAreRemovedEverywhere)
{
    // Removal reaches inside string values too, so a(1)b is read back as a1b.
    const JsonValue wrapped = JsonValue::parse_without_parentheses(
        "({\"data\":{\"name\":\"a(1)b\",\"list\":[\"x\",\"(中文)\"]}})");
    const JsonValue data = wrapped.member("data");
    EXPECT_EQ(data.member("name").text(), "a1b");
    EXPECT_EQ(data.member("list").at(0).text(), "x");
    EXPECT_EQ(data.member("list").at(1).text(), QStringLiteral("中文"));
}

TEST(JsonValueTest, ReadValuesKeepTheTreeAlive)
{
    // The root is a temporary that is gone after this statement, so the list must keep the tree
    // alive itself.
    const JsonValue list =
        JsonValue::parse_without_parentheses("{\"l\":[{\"v\":\"kept\"}]}").member("l");
    JsonValue copy = list;
    copy = list.at(0);
    EXPECT_EQ(copy.member("v").text(), "kept");
}

TEST(JsonValueTest, WrongReadsThrowAccessError)
{
    const JsonValue root = JsonValue::parse_without_parentheses(
        "{\"object\":{\"k\":\"v\"},\"array\":[\"only\"],\"empty\":[],"
        "\"number\":1,\"null\":null,\"text\":\"t\",\"flag\":true}");
    // The inner keys must exist in root: a misspelt one would throw the same error and hide what
    // the case tests.
    const std::pair<const char *, std::function<void()>> reads[] = {
        {"absent member", [&] { root.member("missing"); }},
        {"member names are case-sensitive", [&] { root.member("Object"); }},
        {"position past the end", [&] { root.member("array").at(1); }},
        {"position in an empty array", [&] { root.member("empty").at(0); }},
        {"member of an array", [&] { root.member("array").member("0"); }},
        {"member of a string", [&] { root.member("text").member("t"); }},
        {"position of an object", [&] { root.member("object").at(0); }},
        {"position of a string", [&] { root.member("text").at(0); }},
        {"text of a number", [&] { root.member("number").text(); }},
        {"text of null", [&] { root.member("null").text(); }},
        {"text of true", [&] { root.member("flag").text(); }},
        {"text of an object", [&] { root.text(); }},
        {"text of an array", [&] { root.member("array").text(); }},
    };
    for (const auto &[what, read] : reads) {
        SCOPED_TRACE(what);
        EXPECT_THROW(read(), JsonAccessError);
    }
}

TEST(JsonValueTest, TextThatIsNoJsonThrowsParseError)
{
    // "()" is empty once its parentheses are removed, and 1e999 is well-formed but exceeds the
    // range of a double.
    for (const char *text : {"", "   ", "()", "not json", "{\"a\":", "{'a':1}", "{\"a\":1}x",
                             "[1,]", "<html></html>", "1e999"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(JsonValue::parse_without_parentheses(QString::fromUtf8(text)), JsonParseError);
    }
}

TEST(JsonValueTest, AnyTopLevelValueParses)
{
    EXPECT_EQ(JsonValue::parse_without_parentheses(" (\"top\") ").text(), "top");
    // The array itself parses; it is the member lookup on it that throws.
    EXPECT_THROW(JsonValue::parse_without_parentheses("[1, 2]").member("data"), JsonAccessError);
}

// How the video information's edge cases are read: the last of two members of one name
// counts, a number is never text however it is written, and a number too large for any type
// still parses while one beyond a double's range does not; text keeps every digit.
TEST(JsonValueTest, DuplicateNamesAndNumbersAreReadAsTheyAlwaysWere)
{
    const char *const parse_error = "<parse error>";
    const char *const access_error = "<access error>";
    const auto read_v = [&](const char *json) -> QString {
        try {
            return JsonValue::parse_without_parentheses(QString::fromUtf8(json)).member("v").text();
        } catch (const JsonParseError &) {
            return parse_error;
        } catch (const JsonAccessError &) {
            return access_error;
        }
    };
    const std::pair<const char *, QString> reads[] = {
        {R"({"v":"first","v":"last"})", "last"},
        {R"({"v":"text","v":7})", access_error},
        {R"({"v":7,"v":"text"})", "text"},
        {R"({"v":"123456789012345678901234567890"})", "123456789012345678901234567890"},
        {R"({"v":"1.50"})", "1.50"},
        {R"({"v":"007"})", "007"},
        {R"({"v":42})", access_error},
        {R"({"v":18446744073709551616})", access_error},
        {R"({"v":123456789012345678901234567890})", access_error},
        {R"({"v":-0.0})", access_error},
        {R"({"v":1e999})", parse_error},
        {R"({"v":007})", parse_error},
        {R"({"v":"\u4e2d\u6587"})", QStringLiteral("中文")},
    };
    for (const auto &[json, expected] : reads) {
        SCOPED_TRACE(json);
        EXPECT_EQ(read_v(json), expected);
    }
}
