#include "FreeName.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

class FreeNameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        partial = folder.filePath(QStringLiteral("job.part"));
        write(partial, "the video");
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }

    QByteArray read(const QString &name) const
    {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir folder;
    QString partial;
};

} // namespace

TEST_F(FreeNameTest, ANameTakenAtTheMomentOfTheRenameIsLeftAloneAndTheNextIsTaken)
{
    QStringList tried;
    const QString saved = move_to_free_name(
        partial, folder.path(), QStringLiteral("第1课.mp4"), [&](const QString &name) {
            tried.append(name);
            // Another program writes a file of that name between the look and the rename.
            if (tried.size() == 1)
                write(folder.filePath(name), "another course's video");
        });

    EXPECT_EQ(saved, QStringLiteral("第1课 (2).mp4"));
    EXPECT_EQ(tried, QStringList({QStringLiteral("第1课.mp4"), QStringLiteral("第1课 (2).mp4")}));
    EXPECT_EQ(read(QStringLiteral("第1课.mp4")), QByteArray("another course's video"));
    EXPECT_EQ(read(saved), QByteArray("the video"));
    EXPECT_FALSE(QFile::exists(partial));
}

#ifndef Q_OS_WIN
// Windows counts a name's room in UTF-16 code units, where such a name is far from full.
TEST_F(FreeNameTest, TheNumberCutsANameOfTheLongestKindToFit)
{
    // 255 bytes of UTF-8, the longest name the program makes.
    const QString longest = QString(83, QChar(0x8bfe)) + QStringLiteral("xx.mp4");
    ASSERT_EQ(longest.toUtf8().size(), 255);
    write(folder.filePath(longest), "another course's video");

    const QString saved =
        move_to_free_name(partial, folder.path(), longest, [](const QString &) {});

    // The name loses whole characters from its end until the number fits.
    EXPECT_EQ(saved, QString(82, QChar(0x8bfe)) + QStringLiteral(" (2).mp4"));
    EXPECT_EQ(read(saved), QByteArray("the video"));
    EXPECT_EQ(read(longest), QByteArray("another course's video"));
}
#endif
