#pragma once

#include <QString>

// What became of one course the run dispatched.
enum class CourseResult { HandedOff, Skipped, Failed };

// What went wrong with a course, where something did.
enum class CourseTrouble {
    None,
    // The course's pages do not lead to its video.
    NotResolved,
    // A page of the course could not be read.
    PageUnreadable,
    // The site gave no answer at all for as long as the run waits for one: the course was
    // not read, and no further course could be.
    SiteGone,
    // The record cannot be read, or cannot take the course's line.
    RecordUnreadable,
    RecordUnwritable,
    // The download manager cannot be started.
    DownloadManagerUnstartable,
    // Quorlen's own downloader ended without taking the video.
    DownloaderRefused,
};

// A course's end: its result, what went wrong and, for the run's log, why in a few words.
struct CourseOutcome {
    CourseResult result = CourseResult::Failed;
    CourseTrouble trouble = CourseTrouble::None;
    QString reason;

    static CourseOutcome handed_off() { return {CourseResult::HandedOff, CourseTrouble::None, {}}; }
    static CourseOutcome skipped() { return {CourseResult::Skipped, CourseTrouble::None, {}}; }
    static CourseOutcome failed(CourseTrouble trouble, QString reason)
    {
        return {CourseResult::Failed, trouble, std::move(reason)};
    }
};

// Whether what met a course ends the run: so it does when every further course would meet
// it as well. The only place that decides it.
bool ends_run(CourseTrouble trouble);
