/*
 * Turns the counts of a run into one line of course results and, when there is something to add, a
 * second line.
 */
#include "RunSummary.h"

QStringList summary_lines(const RunSummary &summary)
{
    QStringList lines{QStringLiteral("本次爬取：交给下载器 %1 个，跳过已下载 %2 个，失败 %3 个")
                          .arg(summary.courses.handed_off)
                          .arg(summary.courses.skipped)
                          .arg(summary.courses.failed)};

    QStringList missed;
    if (summary.subjects_not_saved > 0)
        missed << QStringLiteral("无法保存的学科 %1 个").arg(summary.subjects_not_saved);
    if (summary.list_pages_not_read > 0)
        missed << QStringLiteral("无法读取的课程列表页 %1 页").arg(summary.list_pages_not_read);
    // Both counts share one phrase: with 3 courses and 2 subjects not reached it reads
    // "爬取提前结束，没有爬取的课程 3 个、学科 2 个", and a zero count leaves its part out.
    QStringList not_reached;
    if (summary.courses_not_reached > 0)
        not_reached << QStringLiteral("课程 %1 个").arg(summary.courses_not_reached);
    if (summary.subjects_not_reached > 0)
        not_reached << QStringLiteral("学科 %1 个").arg(summary.subjects_not_reached);
    if (!not_reached.isEmpty())
        missed << QStringLiteral("爬取提前结束，没有爬取的")
                + not_reached.join(QStringLiteral("、"));

    if (!missed.isEmpty())
        lines << QStringLiteral("另外：") + missed.join(QStringLiteral("；"));
    return lines;
}
