#include "CourseDispatcher.h"
#include "CrawlFixture.h"
#include "QStringPrinter.h"
#include "TextMode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class DownloadRecordTest : public CrawlFixture {
protected:
    void write_record(const QByteArray &content)
    {
        QFile file(save_folder() + "/ydown.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    CourseDispatcher dispatcher{save_folder(), idm_standin(), site_settings(), host};
};

TEST_F(DownloadRecordTest, FirstLookupLeavesAnEmptyRecordAndAnswersNo)
{
    EXPECT_FALSE(dispatcher.record().holds("C1"));
    ASSERT_TRUE(QFileInfo::exists(save_folder() + "/ydown.txt"));
    EXPECT_TRUE(record().isEmpty());
    EXPECT_FALSE(dispatcher.record().holds("C1"));
}

TEST_F(DownloadRecordTest, LookupIsAnExactSubstringSearchOverTheWholeText)
{
    write_record("第一课 春天AB-12\n数学xyz-9\n");
    const struct {
        const char *id;
        bool recorded;
    } cases[] = {
        {"AB-12", true},  {"xyz-9", true}, {"B-1", true}, // inside a longer id
        {"春天", true}, // inside a title
        {"12\n数", true}, // across two lines
        {"ab-12", false}, // letter case counts
        {"AB-13", false}, {"", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dispatcher.record().holds(QString::fromUtf8(c.id)), c.recorded) << c.id;
}

TEST_F(DownloadRecordTest, EmptyIdIsRecordedOnceTheRecordExists)
{
    EXPECT_FALSE(dispatcher.record().holds(""));
    EXPECT_TRUE(dispatcher.record().holds(""));
}

TEST_F(DownloadRecordTest, BadBytesDoNotHideTheIdsAroundThem)
{
    write_record("\xff\xfe\xb0\xa1 lesson C7\n\xc3 C8\n");
    EXPECT_TRUE(dispatcher.record().holds("C7"));
    EXPECT_TRUE(dispatcher.record().holds("C8"));
    EXPECT_FALSE(dispatcher.record().holds("C9"));
}

TEST_F(DownloadRecordTest, AppendsOneLinePerHandOffAndTellsTheConsole)
{
    dispatcher.record().append("第1课 春天C1");
    dispatcher.record().append("第1课 春天C1");
    dispatcher.record().append("C2");

    EXPECT_EQ(record(), text_mode("第1课 春天C1\n第1课 春天C1\nC2\n"));
    EXPECT_EQ(console.lines(),
              QStringList({"开始写入爬取记录：", "第1课 春天C1", "开始写入爬取记录：",
                           "第1课 春天C1", "开始写入爬取记录：", "C2"}));
    EXPECT_TRUE(dispatcher.record().holds("C1"));
}

TEST_F(DownloadRecordTest, RecordThatIsAFolderFailsWithItsPath)
{
    ASSERT_TRUE(QDir(save_folder()).mkdir("ydown.txt"));
    const QString path = save_folder() + "/ydown.txt";
    try {
        dispatcher.record().holds("C1");
        ADD_FAILURE() << "a folder was read as the record";
    } catch (const RecordError &error) {
        EXPECT_EQ(error.message(), "无法读取下载记录：" + path + "\n该课程已跳过。");
    }
    try {
        dispatcher.record().append("t C1");
        ADD_FAILURE() << "a line was written into a folder";
    } catch (const RecordError &error) {
        EXPECT_EQ(error.message(), "无法写入下载记录：" + path + "\n该课程已跳过。");
    }
}

TEST_F(DownloadRecordTest, MissingSaveFolderFailsTheRecordWithoutConsoleLine)
{
    CourseDispatcher nowhere{save_folder() + "/gone", idm_standin(), site_settings(), host};
    EXPECT_THROW(nowhere.record().holds("C1"), RecordError);
    EXPECT_THROW(nowhere.record().append("t C1"), RecordError);
    EXPECT_TRUE(console.lines().isEmpty());
}

TEST_F(DownloadRecordTest, CreatesSubjectFoldersBelowTheSaveFolder)
{
    const QString folder = dispatcher.create_dir("七年级/物理");
    EXPECT_EQ(folder, save_folder() + "/七年级/物理");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(dispatcher.create_dir("七年级/物理"), folder);

    // A save folder picked at a drive's root ends in "/": paths are joined as they are.
    CourseDispatcher at_root{save_folder() + "/", idm_standin(), site_settings(), host};
    EXPECT_EQ(at_root.create_dir("一年级/语文"), save_folder() + "//一年级/语文");
    EXPECT_TRUE(QFileInfo(save_folder() + "/一年级/语文").isDir());
}

TEST_F(DownloadRecordTest, PlainFileInPlaceOfTheSubjectFolderFails)
{
    ASSERT_TRUE(QDir(save_folder()).mkdir("一年级"));
    QFile blocker(save_folder() + "/一年级/语文");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    try {
        dispatcher.create_dir("一年级/语文");
        ADD_FAILURE() << "a plain file passed for the subject folder";
    } catch (const FolderError &error) {
        EXPECT_EQ(error.message(),
                  "无法创建文件夹：" + save_folder() + "/一年级/语文\n该学科已跳过。");
    }
    EXPECT_THROW(dispatcher.create_dir("一年级/语文/第一单元"), FolderError);
}

} // namespace
