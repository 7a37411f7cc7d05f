#pragma once

#include "CourseDispatcher.h"
#include "RunSummary.h"
#include "RunTally.h"
#include "StepChain.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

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
    // The window was closed during the run.
    WindowClosed,
    // A course met what every further course would meet as well.
    CourseTrouble,
    // A step threw what nobody foresaw.
    StepFailed,
    // The site gave no answer for as long as the run waits for one.
    SiteGone,
};

// One download run: every chosen subject in turn, each course of its list dispatched. It
// decides the order of the steps, what each course's outcome means for the run, and when
// the run ends; the dispatcher does each step. It advances from the event loop, one step
// after the other, and never waits itself.
class CrawlRun : public QObject {
public:
    // The dispatcher that takes each step at the moment the step starts: a run started at
    // one of this run's event points replaces it.
    using CurrentDispatcher = std::function<std::shared_ptr<CourseDispatcher>()>;
    // The subject of that name as it starts now: the grade is read at each subject's start.
    using StartSubject = std::function<SubjectStart(const QString &subject_name)>;
    using Finished = std::function<void(const RunTally &)>;

    CrawlRun(QStringList subject_names, StartSubject start_subject,
             CurrentDispatcher current_dispatcher, QString course_site_base);
    ~CrawlRun() override;

    // Starts the run. Once every subject is worked through, or the run ended early, the
    // summary (summary_lines) goes to the console and to the run's log, and finished gets
    // the tally of its courses.
    void start(Finished finished);

    // The window was closed, or a step failed (why): the run ends at once. Nothing more is
    // fetched, handed off or recorded; the summary is written and finished called as for any
    // end.
    void abandon(RunEnd why);

    bool ended() const { return phase_ == Phase::Ended; }
    RunEnd end() const { return end_; }
    const QVector<SubjectReport> &subjects() const { return reports_; }

private:
    // Ending: the run has stopped and the box that says why is open.
    enum class Phase { NotStarted, SubjectStart, Listing, Courses, Ending, Ended };

    void start_subject();
    void list_read(const ListReading &list);
    void next_course();
    void course_ended(const CourseOutcome &outcome);
    void subject_ended();
    void site_gone();
    RunSummary summary() const;
    void finish(RunEnd end);
    void inform(const QString &text, std::function<void()> then);

    QStringList subject_names_;
    StartSubject start_subject_;
    CurrentDispatcher current_;
    QString course_site_base_;
    Finished finished_;
    // The run's own steps, from its start: their failures go to the host of the dispatcher it
    // started with, which every dispatcher of the window's runs shares.
    std::unique_ptr<StepChain> steps_;

    Phase phase_ = Phase::NotStarted;
    QVector<SubjectReport> reports_;
    RunEnd end_ = RunEnd::Completed;
    RunTally tally_;

    // The subject under way.
    SubjectStart subject_;
    SubjectReport report_;
    QString subject_folder_;
    CourseDictionary dict_course_;
    QStringList titles_;
    QStringList file_names_;
    int course_ = 0;
    // The dispatcher of the step under way, if one is.
    std::shared_ptr<CourseDispatcher> step_dispatcher_;
};
