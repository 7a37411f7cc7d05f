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
        return on_linux;
#endif
    }
};

TEST(VideoFileNameTest, EveryTitleBecomesANameTheSystemAccepts)
{
    const QString chinese_200 = QString(200, QChar(0x8bfe)); // 课: 3 bytes of UTF-8
    const QString ascii_300 = QString(300, 'a');
    const QString emoji = QString::fromUcs4(U"\U0001F600"); // a surrogate pair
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

} // namespace
