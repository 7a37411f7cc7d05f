#include "CrawlRun.h"

#include "Console.h"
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

RunTally CrawlRun::run()
{
    current_()->host().show_progress({RunProgress::Kind::RunStarted, {}});
    RunTally tally;
    for (const QString &subject_name : subject_names_) {
        if (end_ != RunEnd::Completed)
            break;
        reports_.append(run_subject(subject_name));
        tally += reports_.last().tally;
    }
    RunSummary summary{tally, 0, 0, 0, subject_names_.size() - reports_.size()};
    for (const SubjectReport &report : reports_) {
        summary.subjects_not_saved += report.folder_failed || report.folder_too_deep ? 1 : 0;
        // A list the run ended in is not known whole: its subject was not reached either.
        summary.subjects_not_reached += report.list.interrupted ? 1 : 0;
        summary.list_pages_not_read += report.list.pages_unread;
        summary.courses_not_reached += report.courses_not_reached;
    }
    const QStringList lines = summary_lines(summary);
    for (const QString &line : lines)
        console::write_line(line);
    current_()->host().show_progress({RunProgress::Kind::RunEnded, lines.join('\n')});
    return tally;
}

SubjectReport CrawlRun::run_subject(const QString &subject_name)
{
    SubjectReport report;
    report.subject_name = subject_name;
    const SubjectStart subject = start_subject_(subject_name);

    QString subject_folder;
    try {
        subject_folder = current_()->create_dir(subject.grade_name + '/' + subject_name);
    } catch (const FolderError &error) {
        current_()->host().inform(error.message());
        report.folder_failed = true;
        return report;
    }

    CourseDictionary dict_course;
    const QString first_list_page = site_addresses::first_list_page(
        course_site_base_, subject.grade_guid, subject.subject_guid);
    report.list = current_()->get_video_url(dict_course, first_list_page, 1);
    report.courses_listed = dict_course.size();
    current_()->host().show_progress({RunProgress::Kind::SubjectListed,
                                      QStringLiteral("%1%2：课程列表共 %3 个课程")
                                          .arg(subject.grade_name, subject_name)
                                          .arg(report.courses_listed)});
    if (report.list.interrupted) {
        end_ = RunEnd::WindowClosed;
        return report;
    }

    const QStringList &course_ids = dict_course.ids();
    QStringList titles;
    for (const QString &course_id : course_ids)
        titles << dict_course.title(course_id);
    // Measured as the system will see the path: absolute, with no doubled separators.
    const std::optional<QStringList> file_names = subject_video_file_names(
        titles, file_name_room(QDir::cleanPath(QFileInfo(subject_folder).absoluteFilePath())));
    if (!file_names) {
        current_()->host().inform(
            QStringLiteral("文件夹的路径太长：%1\nWindows 的路径最长 259 个字符，这里放不下视频的"
                           "文件名。请选一个路径短一些的保存地址。该学科已跳过。")
                .arg(subject_folder));
        report.folder_too_deep = true;
        return report;
    }

    for (int k = 0; k < course_ids.size(); ++k) {
        if (!current_()->host().let_user_act()) {
            report.courses_not_reached = course_ids.size() - k;
            end_ = RunEnd::WindowClosed;
            return report;
        }
        const QString &course_id = course_ids[k];
        const QString &title = titles[k];
        const std::shared_ptr<CourseDispatcher> dispatcher = current_();
        dispatcher->host().show_progress({RunProgress::Kind::Place,
                                          QStringLiteral("%1%2 第%3/%4个课程【%5】")
                                              .arg(subject.grade_name, subject_name)
                                              .arg(k + 1)
                                              .arg(course_ids.size())
                                              .arg(title)});
        const CourseOutcome outcome =
            dispatcher->down_message_box(site_addresses::course_page(course_site_base_, course_id),
                                         course_id, title, subject_folder, file_names->at(k));
        report.tally.count(outcome.result);

        QString line = QStringLiteral("【%1】").arg(title);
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

        if (ends_run(outcome.trouble)) {
            report.courses_not_reached = course_ids.size() - k - 1;
            end_ = RunEnd::CourseTrouble;
            return report;
        }
    }
    return report;
}
