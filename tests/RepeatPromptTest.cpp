#include "CrawlFixture.h"
#include "IdmDown.h"
#include "QStringPrinter.h"

#include <QPushButton>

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
        dispatcher.down_message_box(&btn_down, site.url("/Course/CourseDirectory/" + id), id, title,
                                    folder);
    }

    QPushButton btn_down;
    IdmDown dispatcher{save_folder(), idm_standin(), &btn_down};
    QString folder;
};

TEST_F(RepeatPromptTest, NewCoursesAreHandedOffWithoutAQuestion)
{
    dispatch("C1", "一");

    EXPECT_TRUE(answerer.boxes().isEmpty());
    EXPECT_EQ(console.lines(), QStringList({"开始爬取：一", "开始写入爬取记录：", "一C1"}));
    EXPECT_EQ(standin_calls().size(), 1);
}

TEST_F(RepeatPromptTest, AsksAboutARecordedCourse)
{
    dispatch("C1", "一");
    answerer.set_box_answer([](const ShownBox &) { return QMessageBox::Yes; });
    dispatch("C1", "一");

    ASSERT_EQ(answerer.boxes().size(), 1);
    const ShownBox &prompt = answerer.boxes()[0];
    EXPECT_EQ(prompt.title, "提示");
    EXPECT_EQ(prompt.text, "课程【一】已下载。\n    点击【Yes】跳过下载。");
    EXPECT_EQ(prompt.icon, QMessageBox::Warning);
    EXPECT_EQ(prompt.buttons,
              QMessageBox::YesToAll | QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll);
    EXPECT_EQ(prompt.parent, &btn_down);
}

TEST_F(RepeatPromptTest, AnswersDecideForTheCourseOrTheRestOfTheRun)
{
    const struct {
        const char *name;
        QMessageBox::StandardButton answer;
        int prompts;
        const char *line;
        bool handed_off;
    } cases[] = {
        {"Yes", QMessageBox::Yes, 3, "跳过已下载：", false},
        {"Yes to All", QMessageBox::YesToAll, 1, "跳过已下载：", false},
        {"No", QMessageBox::No, 3, "重复下载：", true},
        {"No to All", QMessageBox::NoToAll, 1, "重复下载：", true},
    };
    for (const auto &c : cases) {
        IdmDown run(save_folder(), idm_standin(), &btn_down);
        speed_up(run);
        for (const QString id : {"C1", "C2", "C3"})
            run.create_write_txt("old" + id);
        const int prompts_before = answerer.boxes().size();
        const int calls_before = standin_calls().size();
        ConsoleCapture lines;
        answerer.set_box_answer([&](const ShownBox &) { return c.answer; });

        for (const QString id : {"C1", "C2", "C3"})
            run.down_message_box(&btn_down, site.url("/Course/CourseDirectory/" + id), id,
                                 id + "课", folder);

        EXPECT_EQ(answerer.boxes().size() - prompts_before, c.prompts) << c.name;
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
    IdmDown nowhere(save_folder() + "/gone", idm_standin(), &btn_down);
    nowhere.down_message_box(&btn_down, site.url("/Course/CourseDirectory/C1"), "C1", "一", folder);

    EXPECT_EQ(
        answerer.box_texts(),
        QStringList{"无法创建下载记录：" + save_folder() + "/gone/ydown.txt\n该课程已跳过。"});
    EXPECT_EQ(console.lines(), QStringList{"开始爬取：一"});
    EXPECT_TRUE(standin_calls().isEmpty());
}

} // namespace
