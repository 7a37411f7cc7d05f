/*
 * Checks how course titles become .mp4 file names: one title at a time, then a subject's whole
 * list, where repeats get a number, then names squeezed into a given room, and last the room that
 * a folder leaves. Where systems differ, the tables hold both results and Q_OS_WIN picks the
 * column at build time. One run therefore checks one column, and a changed rule has to be tried on
 * the other system too.
 */
#include "VideoFileName.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

// Where the systems differ, each row says what each makes of the title.
struct NameCase {
    const char *name;
    QString title;
    QString on_linux;
    QString on_windows;

    QString expected() const
    {
#ifdef Q_OS_WIN
        return on_windows;
#else
        // Used by every build without Q_OS_WIN, not by Linux alone.
        return on_linux;
#endif
    }
};

TEST(VideoFileNameTest, EveryTitleBecomesANameTheSystemAccepts)
{
    const QString chinese_200 = QString(200, QChar(0x8bfe)); // 课: 3 bytes of UTF-8
    const QString ascii_300 = QString(300, 'a');
    const QString emoji = QString::fromUcs4(U"\U0001F600"); // a surrogate pair
    // A name may take 255 with its extension, counted in UTF-8 bytes on Linux and UTF-16 units on
    // Windows, so the title gets 251. At 3 bytes each, 83 Chinese characters take 249 and one more
    // would pass 251; on Windows all 200 fit. The emoji after 250 letters needs 4 bytes or 2 units
    // and is dropped whole, never halved. The control-character literal is split because \x01b
    // would be read as one escape.
    const NameCase cases[] = {
        {"plain", "一年级语文 第1课 春", "一年级语文 第1课 春.mp4", "一年级语文 第1课 春.mp4"},
        {"empty", "", ".mp4", ".mp4"},
        {"slashes", "春天/来了\\上", "春天_来了_上.mp4", "春天_来了_上.mp4"},
        {"control characters",
         QString("a\x01"
                 "b\x1f"
                 "c\x7f"
                 "d")
             + QChar(0) + "e",
         "a_b_c_d_e.mp4", "a_b_c_d_e.mp4"},
        {"forbidden on Windows", "<第2课> \"春\" | 夏: a*b?", "<第2课> \"春\" | 夏: a*b?.mp4",
         "_第2课_ _春_ _ 夏_ a_b_.mp4"},
        {"trailing dots and blanks", "第3课 . .", "第3课 . ..mp4", "第3课.mp4"},
        {"only dots", "...", "....mp4", ".mp4"},
        {"device name", "CON", "CON.mp4", "_CON.mp4"},
        {"device name in lower case", "nul", "nul.mp4", "_nul.mp4"},
        {"device name with an extension", "Aux.txt", "Aux.txt.mp4", "_Aux.txt.mp4"},
        {"device name with blanks", "PRN  .x", "PRN  .x.mp4", "_PRN  .x.mp4"},
        {"numbered device", "com7", "com7.mp4", "_com7.mp4"},
        {"numbered device with a superscript", "LPT\u00b2", "LPT\u00b2.mp4", "_LPT\u00b2.mp4"},
        {"device with a trailing dot", "lpt9.", "lpt9..mp4", "_lpt9.mp4"},
        {"no device: longer", "CONSOLE", "CONSOLE.mp4", "CONSOLE.mp4"},
        {"no device: number 0", "COM0", "COM0.mp4", "COM0.mp4"},
        {"no device: text before", "1 CON", "1 CON.mp4", "1 CON.mp4"},
        {"long Chinese title", chinese_200, chinese_200.left(83) + ".mp4", chinese_200 + ".mp4"},
        {"long ASCII title", ascii_300, ascii_300.left(251) + ".mp4", ascii_300.left(251) + ".mp4"},
        {"cut leaves a dot at the end", QString(250, 'a') + ". b", QString(250, 'a') + "..mp4",
         QString(250, 'a') + ".mp4"},
        {"cut before a pair", QString(250, 'a') + emoji, QString(250, 'a') + ".mp4",
         QString(250, 'a') + ".mp4"},
    };
    for (const NameCase &c : cases)
        EXPECT_EQ(video_file_name(c.title), c.expected()) << c.name;
}

// One subject's list, in order; where the systems differ, each row says what each makes of it.
struct SubjectCase {
    const char *name;
    QStringList titles;
    QStringList on_linux;
    QStringList on_windows;

    QStringList expected() const
    {
#ifdef Q_OS_WIN
        return on_windows;
#else
        return on_linux;
#endif
    }
};

TEST(VideoFileNameTest, NoTwoCoursesOfASubjectShareAName)
{
    const QString long_title = QString(260, 'a');
    // A repeat gets the lowest number that gives a free name. With A, A, A (2), A the third title
    // finds its name taken by the second and becomes A (2) (2), and the fourth passes over A (2)
    // to A (3). On Windows letter case does not tell names apart, so lesson clashes with Lesson. A
    // numbered long title is cut further: 247 letters, 4 for the number and 4 for the extension
    // make 255.
    const SubjectCase cases[] = {
        {"titles met again, in list order",
         {"复习", "第1课", "复习", "复习"},
         {"复习.mp4", "第1课.mp4", "复习 (2).mp4", "复习 (3).mp4"},
         {"复习.mp4", "第1课.mp4", "复习 (2).mp4", "复习 (3).mp4"}},
        {"equal only once cleaned",
         {"春/天", "春\\天", "春_天"},
         {"春_天.mp4", "春_天 (2).mp4", "春_天 (3).mp4"},
         {"春_天.mp4", "春_天 (2).mp4", "春_天 (3).mp4"}},
        {"equal only on Windows",
         {"第2课?", "第2课*", "Lesson", "lesson"},
         {"第2课?.mp4", "第2课*.mp4", "Lesson.mp4", "lesson.mp4"},
         {"第2课_.mp4", "第2课_ (2).mp4", "Lesson.mp4", "lesson (2).mp4"}},
        {"a title that looks numbered",
         {"A", "A", "A (2)", "A"},
         {"A.mp4", "A (2).mp4", "A (2) (2).mp4", "A (3).mp4"},
         {"A.mp4", "A (2).mp4", "A (2) (2).mp4", "A (3).mp4"}},
        {"the numbered title listed first",
         {"A (2)", "A", "A"},
         {"A (2).mp4", "A.mp4", "A (3).mp4"},
         {"A (2).mp4", "A.mp4", "A (3).mp4"}},
        {"empty titles", {"", ""}, {".mp4", " (2).mp4"}, {".mp4", " (2).mp4"}},
        {"long titles equal once cut keep their number",
         {long_title + "X", long_title + "Y"},
         {long_title.left(251) + ".mp4", long_title.left(247) + " (2).mp4"},
         {long_title.left(251) + ".mp4", long_title.left(247) + " (2).mp4"}},
    };
    for (const SubjectCase &c : cases)
        EXPECT_EQ(subject_video_file_names(c.titles, longest_file_name), c.expected()) << c.name;
}

// A deep folder leaves a name less room; the title gives way, never the number or ".mp4".
TEST(VideoFileNameTest, ShortRoomCutsTheTitleAndKeepsNumberAndExtension)
{
    // The room covers the whole name. Of 12, the extension takes 4 and leaves 8 letters; the
    // number 2 with its blank and parentheses takes 4 more, the number 12 takes 5. A title that is
    // not empty must keep at least one character, so abc has no name in a room of 4, while the
    // empty title fits there exactly.
    const struct {
        QString title;
        int number;
        int room;
        std::optional<QString> name;
    } cases[] = {
        {"abcdefghij", 1, 12, "abcdefgh.mp4"},
        {"abcdefghij", 2, 12, "abcd (2).mp4"},
        {"abcdefghij", 12, 12, "abc (12).mp4"},
        {"abc", 1, 5, "a.mp4"},
        {"abc", 1, 4, std::nullopt},
        {"abc", 2, 8, std::nullopt},
        {"", 1, 4, ".mp4"},
        {"", 1, 3, std::nullopt},
        {"abc", 1, -40, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(video_file_name(c.title, c.number, c.room), c.name)
            << c.title.toStdString() << " " << c.number << " in " << c.room;

    EXPECT_EQ(subject_video_file_names({"abcdefghij", "abcdefghij"}, 12),
              QStringList({"abcdefgh.mp4", "abcd (2).mp4"}));
    // The second needs " (2).mp4" and a character: the folder leaves too little room.
    EXPECT_EQ(subject_video_file_names({"abc", "abc"}, 8), std::nullopt);
    // An empty list needs no name, so even a negative room gives an empty list and not nullopt.
    EXPECT_EQ(subject_video_file_names({}, -40), QStringList());
}

// On Windows, folder + separator + name stay within 259 characters.
TEST(VideoFileNameTest, DeepFolderOnWindowsLeavesTheNameWhatIsLeftOf259)
{
    // On Windows one separator counts as well: 259 - 200 - 1 = 58. A folder that is too long gives
    // a negative room, such as -42 for 300, and not 0.
    const struct {
        int folder_length;
        int on_linux;
        int on_windows;
    } cases[] = {{3, 255, 255}, {9, 255, 249}, {200, 255, 58}, {254, 255, 4}, {300, 255, -42}};
    for (const auto &c : cases) {
#ifdef Q_OS_WIN
        const int expected = c.on_windows;
#else
        const int expected = c.on_linux;
#endif
        // The folder consists of 3-byte characters to show that Windows counts characters: 200 of
        // them are 600 bytes and still leave 58.
        EXPECT_EQ(file_name_room(QString(c.folder_length, QChar(0x8bfe))), expected)
            << c.folder_length;
    }
}

} // namespace
