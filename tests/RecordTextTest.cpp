/*
 * Runs record_text_holds over a table of raw record bytes and ids, expecting a plain,
 * case-sensitive substring match that may also cross line breaks.
 */
#include "RecordText.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

TEST(RecordTextTest, IdIsAnExactSubstringOfTheWholeRecord)
{
    struct Case {
        QByteArray content;
        QString id;
        bool held;
    };
    // Some literals are split because A, B and C are hex digits and would otherwise extend the \x
    // escape before them. Malformed bytes don't hide an id that follows, and a cut-off character
    // matches as U+FFFD.
    const Case cases[] = {
        {"Lesson oneABC123\n", "ABC123", true},
        {"Lesson twoXYZ\nReview of ABC123 againQRS\n", "ABC123", true},
        {"titleXABC1234\n", "ABC123", true},
        {"titleabc123\n", "ABC123", false},
        {"titleABC12\n3\n", "ABC123", false},
        {"one\ntwo\n", "e\nt", true},
        {"", "", true},
        {"anything\n", "", true},
        {"", "ABC", false},
        {QStringLiteral("第一课：春ID-7\n").toUtf8(), QStringLiteral("春ID-7"), true},
        {"\xff\xfe"
         "ABC"
         "\xe4\n",
         "ABC", true},
        {"\xe4\xb8"
         "ABC"
         "\xf0\x9f\x98",
         "ABC", true},
        {"\xc3"
         "ABC",
         "ABC", true},
        {"\xe4\xb8"
         "ABC",
         QStringLiteral("\ufffdABC"), true},
        {QByteArray("first\0secondABC\n", 16), "ABC", true},
        {QByteArray("\0", 1), QString(QChar(0)), true},
        {QByteArray(), QString(QChar(0)), false},
    };
    for (const Case &c : cases) {
        // Hex keeps malformed bytes and NULs legible in a failure message.
        SCOPED_TRACE(c.content.toHex().toStdString() + " / " + c.id.toStdString());
        EXPECT_EQ(record_text_holds(c.content, c.id), c.held);
    }
}
