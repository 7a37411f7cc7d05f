#pragma once

#include "RunTally.h"

#include <QStringList>

// What a run did and what it missed, counted for the lines that close it.
struct RunSummary {
    // Courses handed to the download manager, skipped as recorded, and failed.
    RunTally courses;
    // Subjects whose folder could not be made or leaves their videos too little room.
    int subjects_not_saved = 0;
    // List pages that could not be read: their courses are not known.
    int list_pages_not_read = 0;
    // Courses of a list read, and subjects not started or whose list was not read to its
    // end, when the run ended early.
    int courses_not_reached = 0;
    int subjects_not_reached = 0;
};

// The run's summary: "本次爬取：交给下载器 N 个，跳过已下载 N 个，失败 N 个", as users
// compare it between runs, and, only when something besides courses was lost, one more line
// that says what.
QStringList summary_lines(const RunSummary &summary);
