/*
 * Drives the download record, the text file ydown.txt in the save folder, and the making of
 * subject folders through a CourseDispatcher. A test puts exact bytes on disk, or lets the
 * dispatcher write them, and then compares what holds() answers with a plain substring search, or
 * checks the file, the console lines and the error texts. Unqualified record() gives the bytes on
 * disk, while dispatcher.record() is the object under test. The long-id tests build a new
 * dispatcher per text so that each starts from a first read; the last test keeps one record object
 * to see it notice changes.
 */
#include "CourseDispatcher.h"
#include "CrawlFixture.h"
#include "QStringPrinter.h"
#include "RecordText.h"
#include "TextMode.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

class DownloadRecordTest : public CrawlFixture {
protected:
    // Opens without QIODevice::Text, so "\n" and "\r" reach the disk exactly as the test spelled
    // them, and whatever was there before is truncated.
    void write_record(const QByteArray &content)
    {
        QFile file(save_folder() + "/ydown.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Another program writes the record, as an editor does: the whole file anew.
    void rewrite_record_from_outside(const QByteArray &content, const QDateTime &time)
    {
        write_record(content);
        // The time is set through a second handle, after write_record() has closed its own,
        // because writing would move the modification time again. ReadWrite keeps the content,
        // where WriteOnly alone would empty it.
        QFile file(save_folder() + "/ydown.txt");
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    // Built before the test body runs, so a record written in the body is seen only because the
    // file is read at lookup, not at construction.
    CourseDispatcher dispatcher{save_folder(), idm_standin(), site_settings(), host, background};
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
    // "B-1" is found within "AB-12", and "12\n数" spans the end of the first line and the start of
    // the second: neither line ends nor id borders limit a match.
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
    // The same id gets two answers: with no file yet the first lookup says no, but it leaves a
    // record behind, which the second one searches.
    EXPECT_FALSE(dispatcher.record().holds(""));
    EXPECT_TRUE(dispatcher.record().holds(""));
}

TEST_F(DownloadRecordTest, BadBytesDoNotHideTheIdsAroundThem)
{
    // The space after \xc3 matters twice: it ends the hex escape, which would otherwise take in
    // "C8", and it leaves a UTF-8 lead byte without its continuation, so decoding must resume
    // without swallowing the id.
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

    // A repeated hand-off is written again; append() does not look for an existing line.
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
    // A try block instead of EXPECT_THROW, since the message is compared too. The two messages
    // differ in their verb, reading against writing.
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
    CourseDispatcher nowhere{save_folder() + "/gone", idm_standin(), site_settings(), host,
                             background};
    EXPECT_THROW(nowhere.record().holds("C1"), RecordError);
    EXPECT_THROW(nowhere.record().append("t C1"), RecordError);
    // The failed append() must not have announced itself: its console lines appear only when the
    // record can be written.
    EXPECT_TRUE(console.lines().isEmpty());
}

TEST_F(DownloadRecordTest, CreatesSubjectFoldersBelowTheSaveFolder)
{
    const QString folder = dispatcher.create_dir("七年级/物理");
    EXPECT_EQ(folder, save_folder() + "/七年级/物理");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // An existing folder counts as success and gives the same path, so a later run can ask for it
    // again.
    EXPECT_EQ(dispatcher.create_dir("七年级/物理"), folder);

    // A save folder picked at a drive's root ends in "/": paths are joined as they are.
    CourseDispatcher at_root{save_folder() + "/", idm_standin(), site_settings(), host, background};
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
    // Here the plain file stands in the middle of the path, so the failure must also surface when
    // a parent is the obstacle.
    EXPECT_THROW(dispatcher.create_dir("一年级/语文/第一单元"), FolderError);
}

// Ids of a real site's length are answered from the record's index; where the index cannot
// tell, the whole text is searched: the answers are those of the search, wherever the id is.
TEST_F(DownloadRecordTest, LongIdsAreFoundWhereverTheTextHoldsThem)
{
    const QByteArray id = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";
    // The id has 36 characters. left(19) ends after its third hyphen, where the two-line case
    // breaks it, and left(35) + "2" changes just the final "1". A CR is dropped before matching,
    // so an id split by one is still found.
    const struct {
        const char *name;
        QByteArray content;
        QByteArray looked_for;
        bool recorded;
    } cases[] = {
        {"ending a line", "第1课 春" + id + "\n第2课 夏X\n", id, true},
        {"ending the last line, without a line break", "第1课 春" + id, id, true},
        {"before CR LF", "第1课 春" + id + "\r\n第2课\r\n", id, true},
        {"with a CR inside it", "第1课 春3F2504E0-4F89-11D3\r-9A0C-0305E82C3301\n", id, true},
        {"inside a title", "第1课 春" + id + "复习AB\n", id, true},
        {"across two lines", "第1课 3F2504E0-4F89-11D3-\n9A0C-0305E82C3301 春\n",
         id.left(19) + "\n" + id.mid(19), true},
        {"at the start, after a byte-order mark", "\xef\xbb\xbf" + id + "\n", id, true},
        {"after bad bytes", "\xe4\xb8" + id + "\n\xff", id, true},
        {"the end of a longer id", "第1课 春X" + id + "\n", id, true},
        {"in another letter case", "第1课 春" + id.toLower() + "\n", id, false},
        {"one character off", "第1课 春" + id + "\n", id.left(35) + "2", false},
        {"beginning a longer id", "第1课 春" + id + "7\n", id, true},
        {"in no line", "第1课 春\n第2课 夏\n", id, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write_record(c.content);
        CourseDispatcher fresh{save_folder(), idm_standin(), site_settings(), host, background};
        EXPECT_EQ(fresh.record().holds(QString::fromUtf8(c.looked_for)), c.recorded);
    }
}

// Records of many short lines over a few letters, where ids meet everywhere: inside lines,
// across them, and at their ends; every lookup answers as the search of the whole text does.
TEST_F(DownloadRecordTest, TheIndexAnswersAsTheWholeTextDoes)
{
    // The fixed seed repeats the same texts and ids on each run, so a failure can be reproduced.
    QRandomGenerator random(20261231);
    // The last three bytes form one UTF-8 character but are drawn singly, so the texts also
    // contain broken sequences.
    const QByteArray letters = "AB\r\n-\xe6\x98\xa5";
    int held = 0;
    for (int round = 0; round < 40; ++round) {
        QByteArray content;
        const int size = random.bounded(1, 400);
        for (int i = 0; i < size; ++i)
            content.append(letters[random.bounded(letters.size())]);
        write_record(content);
        QByteArray text = content;
        // The reference search expects text without CRs, matching how the record is read.
        text.replace('\r', QByteArray());
        CourseDispatcher fresh{save_folder(), idm_standin(), site_settings(), host, background};
        for (int lookup = 0; lookup < 30; ++lookup) {
            QByteArray id;
            if (lookup % 2 == 0) {
                const int start = random.bounded(text.size());
                // Lengths run from 8 to 13, less where the text ends first. A cut can split a
                // character, and decoding then puts a replacement character in the id, so even an
                // id taken from the text needs its expected answer computed.
                id = text.mid(start, random.bounded(8, 14));
            } else {
                for (int i = random.bounded(8, 14); i > 0; --i)
                    id.append("AB-\n"[random.bounded(4)]);
            }
            const QString course_id = QString::fromUtf8(id);
            const bool expected = record_text_holds(text, course_id);
            held += expected ? 1 : 0;
            // Printed as hex because both hold line breaks and invalid UTF-8.
            ASSERT_EQ(fresh.record().holds(course_id), expected)
                << content.toHex().toStdString() << " / " << id.toHex().toStdString();
        }
    }
    // Both answers were met often.
    EXPECT_GT(held, 300);
    // Of 40 * 30 = 1200 lookups, at least 301 must be held and at least 201 not, so a record that
    // gave one constant answer could not pass.
    EXPECT_LT(held, 1000);
}

// The record is read once; the lines written here go into what a lookup knows, and a record
// that another program changed is read again.
TEST_F(DownloadRecordTest, ARecordChangedFromOutsideIsReadAgain)
{
    const QString first = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";
    const QString second = "6BA7B810-9DAD-11D1-80B4-00C04FD430C8";
    // Differs from the second id in one character and has the same length, which lets a later case
    // swap them without changing the file size.
    const QString third = "6BA7B811-9DAD-11D1-80B4-00C04FD430C8";
    write_record(("第1课 春" + first + "\n").toUtf8());
    const DownloadRecord &record = dispatcher.record();
    EXPECT_TRUE(record.holds(first));
    EXPECT_FALSE(record.holds(second));

    record.append("第2课 夏" + second);
    EXPECT_TRUE(record.holds(second));
    EXPECT_TRUE(record.holds(first));

    // One minute before the append, so the first outside change carries an older time than the one
    // already known: a different time must trigger the reading, not just a later one.
    const QDateTime earlier = QFileInfo(record.path()).lastModified().addSecs(-60);
    // Order matters: each case is a change from the content before it.
    const struct {
        const char *name;
        QByteArray content;
        bool first_held, second_held, third_held;
    } changes[] = {
        {"a line added",
         ("第1课 春" + first + "\n第2课 夏" + second + "\n第3课 秋" + third + "\n").toUtf8(), true,
         true, true},
        {"a line taken out", ("第1课 春" + first + "\n第3课 秋" + third + "\n").toUtf8(), true,
         false, true},
        // The same size, only its time tells.
        {"an id changed in place", ("第1课 春" + first + "\n第3课 秋" + second + "\n").toUtf8(),
         true, true, false},
        {"emptied", QByteArray(), false, false, false},
    };
    int minute = 0;
    for (const auto &change : changes) {
        SCOPED_TRACE(change.name);
        // The counter adds seconds, giving times 59, 58, 57 and 56 seconds before the append.
        // Whole-second steps keep them distinct even where the file system stores coarse times.
        rewrite_record_from_outside(change.content, earlier.addSecs(++minute));
        EXPECT_EQ(record.holds(first), change.first_held);
        EXPECT_EQ(record.holds(second), change.second_held);
        EXPECT_EQ(record.holds(third), change.third_held);
    }
}

} // namespace
