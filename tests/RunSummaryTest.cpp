/*
 * Checks the lines summary_lines makes of a RunSummary: the course counts come first, and losses
 * of other kinds share one further line, which is left out when they are all zero.
 */
#include "RunSummary.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

TEST(RunSummaryTest, SaysWhatWasLostBesidesCoursesInOneMoreLine)
{
    const QString courses = "本次爬取：交给下载器 3 个，跳过已下载 2 个，失败 1 个";
    const struct {
        const char *name;
        // Filled by position: {3, 2, 1} is handed over, skipped and failed; then come subjects not
        // saved, list pages not read, courses not reached and subjects not reached.
        RunSummary summary;
        QStringList lines;
    } cases[] = {
        {"nothing else lost: the line as ever", {{3, 2, 1}, 0, 0, 0, 0}, {courses}},
        {"a subject not saved", {{3, 2, 1}, 1, 0, 0, 0}, {courses, "另外：无法保存的学科 1 个"}},
        {"list pages not read",
         {{3, 2, 1}, 0, 2, 0, 0},
         {courses, "另外：无法读取的课程列表页 2 页"}},
        {"courses not reached",
         {{3, 2, 1}, 0, 0, 4, 0},
         {courses, "另外：爬取提前结束，没有爬取的课程 4 个"}},
        {"subjects not reached",
         {{3, 2, 1}, 0, 0, 0, 2},
         {courses, "另外：爬取提前结束，没有爬取的学科 2 个"}},
        {"everything",
         {{3, 2, 1}, 1, 2, 4, 2},
         {courses,
          "另外：无法保存的学科 1 个；无法读取的课程列表页 2 页；"
          "爬取提前结束，没有爬取的课程 4 个、学科 2 个"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(summary_lines(c.summary), c.lines) << c.name;
}

} // namespace
