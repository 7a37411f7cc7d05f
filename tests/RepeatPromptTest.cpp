#include "CourseDispatcher.h"
#include "CrawlFixture.h"
#include "QStringPrinter.h"

#include <QDeadlineTimer>

namespace {

class RepeatPromptTest : public CrawlFixture {
protected:
    RepeatPromptTest()
    {
        speed_up(dispatcher);
        site.add_subject("G", "S", {{{"C1", "一", {}}, {"C2", "二", {}}, {"C3", "三", {}}}});
        folder = dispatcher.create_dir("一年级/语文");
    }

    void dispatch(const QString &id, const QString &title)
    {
        // Returns once the course has its outcome, so a test can check the calls and the record
        // straight away.
        run_steps::dispatch_course(dispatcher, site.url("/Course/CourseDirectory/" + id), id, title,
                                   folder);
    }

    CourseDispatcher dispatcher{save_folder(), idm_standin(), site_settings(), host, background};
    QString folder;
};

TEST_F(RepeatPromptTest, NewCoursesAreHandedOffWithoutAQuestion)
{
    dispatch("C1", "一");

    EXPECT_TRUE(host.informed().isEmpty());
    // A record entry is the title followed directly by the ID: 一 and C1 give 一C1.
    EXPECT_EQ(console.lines(), QStringList({"开始爬取：一", "开始写入爬取记录：", "一C1"}));
    EXPECT_EQ(standin_calls().size(), 1);
}

TEST_F(RepeatPromptTest, AsksAboutARecordedCourse)
{
    dispatch("C1", "一");
    host.set_repeat_answer(RepeatAnswer::Skip);
    dispatch("C1", "一");

    // Two dispatches, one question: the first finds no C1 and records it, which is what the second
    // one meets.
    EXPECT_EQ(host.questions(), QStringList{"课程【一】已下载。\n    点击【Yes】跳过下载。"});
    EXPECT_TRUE(host.informed().isEmpty());
}

TEST_F(RepeatPromptTest, AnswersDecideForTheCourseOrTheRestOfTheRun)
{
    const struct {
        const char *name;
        RepeatAnswer answer;
        int prompts;
        const char *line;
        bool handed_off;
    } cases[] = {
        {"Yes", RepeatAnswer::Skip, 3, "跳过已下载：", false},
        {"Yes to All", RepeatAnswer::SkipAll, 1, "跳过已下载：", false},
        {"No", RepeatAnswer::Download, 3, "重复下载：", true},
        {"No to All", RepeatAnswer::DownloadAll, 1, "重复下载：", true},
    };
    for (const auto &c : cases) {
        // A new dispatcher for each case, because an answer "to All" holds for the rest of its run
        // and would silence the questions of the next case.
        CourseDispatcher run{save_folder(), idm_standin(), site_settings(), host, background};
        speed_up(run);
        // The recorded title "old" differs from the "C1课" dispatched below, so the match has to
        // come from the ID.
        for (const QString id : {"C1", "C2", "C3"})
            run.record().append("old" + id);
        // The host is shared by the cases and its questions add up to 3, 4, 7 and 8, so "No" is
        // judged by 7 - 4 = 3.
        const int prompts_before = host.questions().size();
        const int calls_before = standin_calls().size();
        ConsoleCapture lines;
        host.set_repeat_answer(c.answer);

        for (const QString id : {"C1", "C2", "C3"})
            run_steps::dispatch_course(run, site.url("/Course/CourseDirectory/" + id), id,
                                       id + "课", folder);

        EXPECT_EQ(host.questions().size() - prompts_before, c.prompts) << c.name;
        EXPECT_EQ(standin_calls().size() - calls_before, c.handed_off ? 3 : 0) << c.name;
        QStringList expected;
        for (const QString id : {"C1", "C2", "C3"}) {
            expected << "开始爬取：" + id + "课" << c.line + id + "课";
            if (c.handed_off)
                expected << "开始写入爬取记录：" << id + "课" + id;
        }
        EXPECT_EQ(lines.lines(), expected) << c.name;
    }
}

// A run ended while a course's entry waits (the window closed then) goes no further with the
// course, though the dispatcher stays, as the window's does: nothing is fetched, handed off or
// recorded, and the course gets no outcome.
TEST_F(RepeatPromptTest, AnEndWhileTheEntryWaitsGoesNoFurther)
{
    struct Case {
        const char *waiting_for;
        bool recorded;
    };
    // The lookup case has to come first, while C2 is still unrecorded. The second case then
    // records C2 through the same dispatcher, which must therefore take new courses after
    // abandon().
    for (const Case &c : {Case{"the record's lookup", false}, Case{"the repeat answer", true}}) {
        if (c.recorded)
            dispatch("C2", "二");
        const QByteArray record_before = record();
        const int calls_before = standin_calls().size();
        const int steps_before = host.progress_texts(RunProgress::Kind::Step).size();
        // The question is answered from the event loop, after the end.
        host.set_repeat_answerer([this](const QString &) {
            // Download is an answer that would hand the course off, so a run that wrongly went on
            // would show in the checks below.
            dispatcher.abandon();
            return RepeatAnswer::Download;
        });
        bool ended = false;

        dispatcher.down_message_box(site.url("/Course/CourseDirectory/C2"), "C2", "二", folder,
                                    "二.mp4", [&](const CourseOutcome &) { ended = true; });
        if (c.recorded) {
            const QDeadlineTimer bound(20000);
            run_events_until([&] { return !host.questions().isEmpty() || bound.hasExpired(); });
            ASSERT_EQ(host.questions().size(), 1);
        } else {
            dispatcher.abandon();
        }
        // Once the pool is idle the lookup has posted its result, so the sentinel's call queues
        // behind it.
        background.pool().waitForDone();
        // Posted after the lookup's result and the question's answer.
        QObject sentinel;
        bool after_it = false;
        QMetaObject::invokeMethod(
            &sentinel, [&] { after_it = true; }, Qt::QueuedConnection);
        run_events_until([&] { return after_it; });

        EXPECT_FALSE(ended) << c.waiting_for;
        EXPECT_EQ(host.progress_texts(RunProgress::Kind::Step).size(), steps_before)
            << c.waiting_for;
        EXPECT_EQ(standin_calls().size(), calls_before) << c.waiting_for;
        EXPECT_EQ(record(), record_before) << c.waiting_for;
    }
}

TEST_F(RepeatPromptTest, UnreadableRecordSkipsTheCourse)
{
    // The folder "gone" does not exist, so ydown.txt cannot be created in it. The course folder
    // itself is a good one, which leaves the record as the only cause of failure.
    CourseDispatcher nowhere{save_folder() + "/gone", idm_standin(), site_settings(), host,
                             background};
    const CourseOutcome outcome = run_steps::dispatch_course(
        nowhere, site.url("/Course/CourseDirectory/C1"), "C1", "一", folder);
    EXPECT_EQ(outcome.result, CourseResult::Failed);
    EXPECT_EQ(outcome.trouble, CourseTrouble::RecordUnreadable);

    EXPECT_EQ(
        host.informed(),
        QStringList{"无法创建下载记录：" + save_folder() + "/gone/ydown.txt\n该课程已跳过。"});
    EXPECT_EQ(console.lines(), QStringList{"开始爬取：一"});
    EXPECT_TRUE(standin_calls().isEmpty());
}

} // namespace
