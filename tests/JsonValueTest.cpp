/*
 * Checks how JSON text is parsed into a tree of values and how that tree is read. Values are
 * reached from the root through member and at, and text yields the content of strings only.
 * Malformed input fails in the parse with JsonParseError, while a read that does not fit a parsed
 * value fails with JsonAccessError.
 */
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
