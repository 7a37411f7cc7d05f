#include "RunFixture.h"

namespace {

using CompletionLineTest = RunFixture;

TEST_F(CompletionLineTest, RunEndsWithTheBuildsCompletionLine)
{
    choose(window.radio_1, {window.cb_yw});
    press_start();

    // The subject has no courses: one box, and the line still ends the run.
    EXPECT_EQ(answerer.box_texts(), QStringList{"抱歉没找到课程链接。"});
    EXPECT_EQ(console.lines(),
              QStringList({"本次爬取：交给下载器 0 个，跳过已下载 0 个，失败 0 个",
                           EXPECTED_COMPLETION_LINE}));
}

} // namespace
