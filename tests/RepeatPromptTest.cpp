#include "CourseDispatcher.h"
#include "CrawlFixture.h"
#include "QStringPrinter.h"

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
    EXPECT_EQ(console.lines(), QStringList({"开始爬取：一", "开始写入爬取记录：", "一C1"}));
    EXPECT_EQ(standin_calls().size(), 1);
}

TEST_F(RepeatPromptTest, AsksAboutARecordedCourse)
{
    dispatch("C1", "一");
    host.set_repeat_answer(RepeatAnswer::Skip);
    dispatch("C1", "一");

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
        CourseDispatcher run{save_folder(), idm_standin(), site_settings(), host, background};
        speed_up(run);
        for (const QString id : {"C1", "C2", "C3"})
            run.record().append("old" + id);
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

TEST_F(RepeatPromptTest, UnreadableRecordSkipsTheCourse)
{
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
