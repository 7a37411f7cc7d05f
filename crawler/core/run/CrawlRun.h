#pragma once

#include "CourseDispatcher.h"
#include "RunTally.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// A subject as the run starts it: the grade chosen at that moment and the site's
// identifiers of both.
struct SubjectStart {
    QString grade_name;
    QString grade_guid;
    QString subject_name;
    QString subject_guid;
};

// How one subject of a run went.
struct SubjectReport {
    QString subject_name;
    // No folder could be made for it: nothing of it was read.
    bool folder_failed = false;
    // Its folder leaves its videos' file names too little room (on Windows, where a path
    // has at most 259 characters): nothing of it was handed off.
    bool folder_too_deep = false;
    ListReading list;
    int courses_listed = 0;
    RunTally tally;
    // The courses of its list that the run did not reach, having ended before them.
    int courses_not_reached = 0;
};

// Why a run ended.
enum class RunEnd {
    // Every subject was worked through.
    Completed,
    // The window was closed at an event point.
    WindowClosed,
    // A course met what every further course would meet as well.
    CourseTrouble,
};

// One download run: every chosen subject in turn, each course of its list dispatched. It
// decides the order of the steps, what each course's outcome means for the run, and when
// the run ends; the dispatcher does each step.
class CrawlRun {
public:
    // The dispatcher that takes each call at the moment of the call: a run started at one of
    // this run's event points replaces it.
    using CurrentDispatcher = std::function<std::shared_ptr<CourseDispatcher>()>;
    // The subject of that name as it starts now: the grade is read at each subject's start.
    using StartSubject = std::function<SubjectStart(const QString &subject_name)>;

    CrawlRun(QStringList subject_names, StartSubject start_subject,
             CurrentDispatcher current_dispatcher, QString course_site_base);

    // Runs every subject, writes the summary (summary_lines) to the console and to the run's
    // log, and answers the tally of its courses.
    RunTally run();

    RunEnd end() const { return end_; }
    const QVector<SubjectReport> &subjects() const { return reports_; }

private:
    SubjectReport run_subject(const QString &subject_name);

    QStringList subject_names_;
    StartSubject start_subject_;
    CurrentDispatcher current_;
    QString course_site_base_;

    QVector<SubjectReport> reports_;
    RunEnd end_ = RunEnd::Completed;
};
