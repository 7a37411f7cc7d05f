#include "CrawlRun.h"

#include "Console.h"
#include "DurationText.h"
#include "RunSummary.h"
#include "SiteAddresses.h"
#include "VideoFileName.h"

#include <QDir>
#include <QFileInfo>

CrawlRun::CrawlRun(QStringList subject_names, StartSubject start_subject,
                   CurrentDispatcher current_dispatcher, QString course_site_base)
    : subject_names_(std::move(subject_names)), start_subject_(std::move(start_subject)),
      current_(std::move(current_dispatcher)), course_site_base_(std::move(course_site_base))
{
}

CrawlRun::~CrawlRun() = default;

void CrawlRun::start(Finished finished)
{
    finished_ = std::move(finished);
    steps_ = std::make_unique<StepChain>(current_()->host());
    current_()->host().show_progress({RunProgress::Kind::RunStarted, {}});
    start_subject();
}

void CrawlRun::inform(const QString &text, std::function<void()> then)
{
    current_()->host().inform(text, steps_->then<>(std::move(then)));
}

void CrawlRun::start_subject()
{
    if (reports_.size() == subject_names_.size()) {
        finish(RunEnd::Completed);
        return;
    }
    phase_ = Phase::SubjectStart;
    const QString &subject_name = subject_names_[reports_.size()];
    report_ = SubjectReport();
    report_.subject_name = subject_name;
    subject_ = start_subject_(subject_name);
    dict_course_ = CourseDictionary();

    try {
        subject_folder_ = current_()->create_dir(subject_.grade_name + '/' + subject_name);
    } catch (const FolderError &error) {
        report_.folder_failed = true;
        inform(error.message(), [this] { subject_ended(); });
        return;
    }

    phase_ = Phase::Listing;
    step_dispatcher_ = current_();
    step_dispatcher_->lists().get_video_url(
        dict_course_,
        site_addresses::first_list_page(course_site_base_, subject_.grade_guid,
                                        subject_.subject_guid),
        1, steps_->then<ListReading>([this](ListReading list) { list_read(list); }));
}

void CrawlRun::list_read(const ListReading &list)
{
    step_dispatcher_.reset();
    report_.list = list;
    report_.courses_listed = dict_course_.size();
    if (list.site_gone) {
        reports_.append(report_);
        site_gone();
        return;
    }
    current_()->host().show_progress({RunProgress::Kind::SubjectListed,
                                      QStringLiteral("%1%2：课程列表共 %3 个课程")
                                          .arg(subject_.grade_name, report_.subject_name)
                                          .arg(report_.courses_listed)});

    titles_.clear();
    for (const QString &course_id : dict_course_.ids())
        titles_ << dict_course_.title(course_id);
    // Measured as the system will see the path: absolute, with no doubled separators.
    const std::optional<QStringList> file_names = subject_video_file_names(
        titles_, file_name_room(QDir::cleanPath(QFileInfo(subject_folder_).absoluteFilePath())));
    if (!file_names) {
        phase_ = Phase::SubjectStart;
        report_.folder_too_deep = true;
        inform(
            QStringLiteral("文件夹的路径太长：%1\nWindows 的路径最长 259 个字符，这里放不下视频的"
                           "文件名。请选一个路径短一些的保存地址。该学科已跳过。")
                .arg(subject_folder_),
            [this] { subject_ended(); });
        return;
    }
    file_names_ = *file_names;
    phase_ = Phase::Courses;
    course_ = 0;
    next_course();
}

void CrawlRun::next_course()
{
    if (course_ == dict_course_.size()) {
        subject_ended();
        return;
    }
    steps_->at_event_point([this] {
        const QString &course_id = dict_course_.ids()[course_];
        const QString &title = titles_[course_];
        step_dispatcher_ = current_();
        step_dispatcher_->host().show_progress({RunProgress::Kind::Place,
                                                QStringLiteral("%1%2 第%3/%4个课程【%5】")
                                                    .arg(subject_.grade_name, report_.subject_name)
                                                    .arg(course_ + 1)
                                                    .arg(dict_course_.size())
                                                    .arg(title)});
        step_dispatcher_->down_message_box(
            site_addresses::course_page(course_site_base_, course_id), course_id, title,
            subject_folder_, file_names_[course_],
            steps_->then<CourseOutcome>(
                [this](const CourseOutcome &outcome) { course_ended(outcome); }));
    });
}

void CrawlRun::course_ended(const CourseOutcome &outcome)
{
    step_dispatcher_.reset();
    if (outcome.trouble == CourseTrouble::SiteGone) {
        // Not failed: not read, as the courses after it.
        report_.courses_not_reached = dict_course_.size() - course_;
        reports_.append(report_);
        tally_ += report_.tally;
        site_gone();
        return;
    }
    report_.tally.count(outcome.result);

    QString line = QStringLiteral("【%1】").arg(titles_[course_]);
    switch (outcome.result) {
    case CourseResult::HandedOff:
        line += QStringLiteral("已交给IDM");
        break;
    case CourseResult::Skipped:
        line += QStringLiteral("已下载过，跳过");
        break;
    case CourseResult::Failed:
        line += QStringLiteral("失败");
        break;
    }
    if (!outcome.reason.isEmpty())
        line += QStringLiteral("：") + outcome.reason;
    current_()->host().show_progress({RunProgress::Kind::CourseEnded, line});

    ++course_;
    if (ends_run(outcome.trouble)) {
        report_.courses_not_reached = dict_course_.size() - course_;
        reports_.append(report_);
        tally_ += report_.tally;
        finish(RunEnd::CourseTrouble);
        return;
    }
    next_course();
}

void CrawlRun::subject_ended()
{
    reports_.append(report_);
    tally_ += report_.tally;
    start_subject();
}

void CrawlRun::abandon(RunEnd why)
{
    if (phase_ == Phase::NotStarted || phase_ == Phase::Ended)
        return;
    if (phase_ == Phase::Ending) {
        finish(why);
        return;
    }
    std::optional<CourseOutcome> last_course;
    if (step_dispatcher_) {
        if (phase_ == Phase::Listing)
            report_.list = step_dispatcher_->lists().abandon();
        last_course = step_dispatcher_->abandon();
    }
    step_dispatcher_.reset();
    switch (phase_) {
    case Phase::Listing:
        report_.list.interrupted = true;
        report_.courses_listed = dict_course_.size();
        break;
    case Phase::Courses:
        if (last_course) {
            report_.tally.count(last_course->result);
            ++course_;
        }
        report_.courses_not_reached = dict_course_.size() - course_;
        break;
    case Phase::NotStarted:
    case Phase::SubjectStart:
    case Phase::Ending:
    case Phase::Ended:
        break;
    }
    reports_.append(report_);
    tally_ += report_.tally;
    finish(why);
}

// One box for every course the site's silence cost: the courses are not failed, and the
// record tells the next run where to go on.
void CrawlRun::site_gone()
{
    phase_ = Phase::Ending;
    const RunSummary missed = summary();
    QStringList not_read;
    if (missed.courses_not_reached > 0)
        not_read << QStringLiteral("课程 %1 个").arg(missed.courses_not_reached);
    if (missed.subjects_not_reached > 0)
        not_read << QStringLiteral("学科 %1 个").arg(missed.subjects_not_reached);
    RunHost &host = current_()->host();
    host.inform(QStringLiteral("网络中断已有%1，网站一直没有答复，爬取已停止。\n没有爬取的%2。\n"
                               "网络恢复后，用同样的选择再次开始爬取，会从这里接着爬取："
                               "已交给下载器的课程都记在下载记录里。")
                    .arg(duration_text(current_()->options().retry_policy.give_up_after),
                         not_read.join(QStringLiteral("、"))),
                steps_->then<>([this] {
                    if (!ended())
                        finish(RunEnd::SiteGone);
                }));
}

RunSummary CrawlRun::summary() const
{
    RunSummary summary{tally_, 0, 0, 0, subject_names_.size() - reports_.size()};
    for (const SubjectReport &report : reports_) {
        summary.subjects_not_saved += report.folder_failed || report.folder_too_deep ? 1 : 0;
        // A list the run ended in is not known whole: its subject was not reached either.
        summary.subjects_not_reached += report.list.interrupted || report.list.site_gone ? 1 : 0;
        summary.list_pages_not_read += report.list.pages_unread;
        summary.courses_not_reached += report.courses_not_reached;
    }
    return summary;
}

void CrawlRun::finish(RunEnd end)
{
    phase_ = Phase::Ended;
    end_ = end;
    const QStringList lines = summary_lines(summary());
    for (const QString &line : lines)
        console::write_line(line);
    current_()->host().show_progress({RunProgress::Kind::RunEnded, lines.join('\n')});
    if (finished_)
        finished_(tally_);
}
