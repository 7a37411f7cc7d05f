#pragma once

#include "CourseOutcome.h"

#include <QString>

// How many courses of a run ended each way.
struct RunTally {
    int handed_off = 0;
    int skipped = 0;
    int failed = 0;

    void count(CourseResult result)
    {
        ++(result == CourseResult::HandedOff  ? handed_off
           : result == CourseResult::Skipped ? skipped
                                              : failed);
    }
    RunTally &operator+=(const RunTally &other)
    {
        handed_off += other.handed_off;
        skipped += other.skipped;
        failed += other.failed;
        return *this;
    }

    // The line that tells a user who left the window alone whether another run is worth it.
    QString summary_line() const
    {
        return QStringLiteral("本次爬取：交给下载器 %1 个，跳过已下载 %2 个，失败 %3 个")
            .arg(handed_off)
            .arg(skipped)
            .arg(failed);
    }
};
