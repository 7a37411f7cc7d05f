/*
 * Tables of inputs and expected results pin down how a title is cleaned, how an id is taken from a
 * link and how a page count is read. SCOPED_TRACE names the current input, so that a failing row
 * can be told from its neighbours.
 */
#include "CourseLink.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <limits>

TEST(CourseLinkTest, CleanTitleRemovesOnlyQuestionMarksAsterisksAndLineCharacters)
{
    // Characters are dropped without a space in their place, so words on two lines run together.
    // Spaces at either end stay, as do the full-width marks.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("  第1课：《春》?*"), QStringLiteral("  第1课：《春》")},
        {QStringLiteral("a\tb\nc\rd e"), QStringLiteral("abcd e")},
        {QStringLiteral("??**?"), QString()},
        {QStringLiteral("a/b\\c:\"<d>|e "), QStringLiteral("a/b\\c:\"<d>|e ")},
        {QStringLiteral("全角？＊"), QStringLiteral("全角？＊")},
        {QString(), QString()},
    };
    for (const auto &[title, cleaned] : cases) {
        SCOPED_TRACE(title.toStdString());
        EXPECT_EQ(course_link::clean_title(title), cleaned);
    }
}

TEST(CourseLinkTest, CourseIdIsTheFourthSlashField)
{
    // The text before a leading slash counts as the first field. "//x//" therefore has an empty
    // fourth field, which is an id, while "/a/b" has only three fields and gives nullopt.
    const std::pair<const char *, std::optional<QString>> cases[] = {
        {"/Course/CourseDirectory/ID", QStringLiteral("ID")},
        {"/Course/CourseDirectory/ID/extra", QStringLiteral("ID")},
        {"/Course/CourseDirectory/", QString()},
        {"a/b/c/d", QStringLiteral("d")},
        {"//x//", QString()},
        {"http://host/Course/1", QStringLiteral("Course")},
        {"Course/CourseDirectory/ID", std::nullopt},
        {"/a/b", std::nullopt},
        {"no slash", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[href, id] : cases) {
        SCOPED_TRACE(href);
        EXPECT_EQ(course_link::course_id(QString::fromUtf8(href)), id);
    }
}

TEST(CourseLinkTest, PageCountIsATrimmedDecimalWholeNumber)
{
    // The bounds are those of int: 2147483647 is read, and one more gives nullopt instead of
    // wrapping round. One sign and leading zeros are accepted, full-width digits are not.
    const std::pair<QString, std::optional<int>> cases[] = {
        {"3", 3},
        {" 3 ", 3},
        {"\t12\r\n", 12},
        {"007", 7},
        {"+4", 4},
        {"-2", -2},
        {"0", 0},
        {"2147483647", std::numeric_limits<int>::max()},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"abc", std::nullopt},
        {"2.5", std::nullopt},
        {"3 4", std::nullopt},
        {"0x10", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"1e3", std::nullopt},
        {"99999999999", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {QStringLiteral("１２"), std::nullopt},
    };
    for (const auto &[value, count] : cases) {
        SCOPED_TRACE(value.toStdString());
        EXPECT_EQ(course_link::page_count(value), count);
    }
}
