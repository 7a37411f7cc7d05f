// The start button's runs: every chosen subject is crawled and each course dispatched, on the
// window's event loop.
#include "Quorlen.h"

#include "CompletionLine.h"
#include "Console.h"
#include "CrawlRun.h"
#include "SiteAddresses.h"
#include "SiteIdentifiers.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

// gid: the site's grade identifiers, by grade id "一年级" (0) to "九年级" (8).
QStringList grade_table()
{
    QStringList gid;
    for (const site_identifiers::Grade &grade : site_identifiers::grades())
        gid << grade.guid;
    return gid;
}

// sid: the site's subject identifiers, by subject name (the check box's text).
QHash<QString, QString> subject_table()
{
    QHash<QString, QString> sid;
    for (const site_identifiers::Subject &subject : site_identifiers::subjects())
        sid.insert(subject.name, subject.guid);
    return sid;
}

} // namespace

Quorlen::~Quorlen()
{
    // The runs' steps end before the window's parts they show themselves in.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run)
        delete *run;
    down.reset();
}

void Quorlen::inform(const QString &text)
{
    run_host->inform(text, {});
}

void Quorlen::download()
{
    // Both refusal texts end in blanks, which belong to them: they keep the short text clear
    // of the box's right edge.
    if (idm.isEmpty()) {
        inform(QStringLiteral("前先选择IDM下载器。   "));
        return;
    }
    const QList<QAbstractButton *> list_select = select_group->buttons();
    if (list_select.isEmpty()) {
        inform(QStringLiteral("没有课程可下载，请选择。  "));
        return;
    }
    // A build made without the course site's address leaves it to the user's quorlen.ini.
    if (!settings.names_a_site()) {
        inform(QStringLiteral("还没有设置课程网站的网址，Quorlen 不知道去哪里下载。\n"
                              "请用记事本打开 %1，在“course_site_base=”和“video_service_base=”"
                              "后面填上学校给的网址，保存后重新打开 Quorlen。")
                   .arg(QDir::toNativeSeparators(
                       SiteSettings::ini_path(QCoreApplication::applicationDirPath()))));
        return;
    }

    RunStart start;
    for (QAbstractButton *subject_box : list_select)
        start.subject_names << subject_box->text();
    // An emptied save folder still means the default one, never the root of the disk.
    start.save_folder = download_path.isEmpty() ? default_save_folder : download_path;
    start.idm = idm;
    if (!runs.empty()) {
        waiting_starts.append(start);
        return;
    }
    idm_down(start, {});
}

void Quorlen::idm_down(const RunStart &start, const std::function<void()> &resume)
{
    // The dispatcher reports what it foresees; anything else must still not escape the
    // click handler, and the run still ends with its completion line.
    try {
        auto dispatcher = std::make_shared<CourseDispatcher>(start.save_folder, start.idm, settings,
                                                             *run_host, run_background);
        dispatcher->options().retry_policy.give_up_after = settings.network_wait;
        if (dispatcher_setup)
            dispatcher_setup(*dispatcher);
        down = std::move(dispatcher);
    } catch (const std::exception &error) {
        inform(QStringLiteral("爬取中断：%1").arg(QString::fromUtf8(error.what())));
        console::write_line(completion_line());
        if (resume)
            resume();
        else if (!run_under_way())
            emit runs_ended();
        return;
    }

    static const QStringList gid = grade_table();
    static const QHash<QString, QString> sid = subject_table();
    // The grade is read afresh at each subject's start: a grade chosen during the run
    // applies to the subjects started afterwards.
    const auto start_subject = [this](const QString &subject_name) {
        return SubjectStart{grade_name, gid.value(grade_id), subject_name, sid.value(subject_name)};
    };
    // Each step takes the dispatcher now in down, as the program was written: a nested run
    // replaces it, and the run it interrupted goes on with the nested run's dispatcher, that
    // is with its save folder's record, its download manager and its answer for all recorded
    // courses, while its videos still go into the subject folder it made in its own save
    // folder.
    const auto current_dispatcher = [this]() -> std::shared_ptr<CourseDispatcher> { return down; };
    auto *run = new CrawlRun(start.subject_names, start_subject, current_dispatcher,
                             settings.course_site_base);
    run->setParent(this);
    runs.push_back(run);
    run->start([this, run, resume](const RunTally &) { run_ended(run, resume); });
}

void Quorlen::run_ended(CrawlRun *run, const std::function<void()> &resume)
{
    console::write_line(completion_line());
    runs.erase(std::remove(runs.begin(), runs.end(), run), runs.end());
    run->deleteLater();
    if (closing)
        return;
    if (resume) {
        resume();
        return;
    }
    // A start pressed during the run's last step, after its last event point.
    if (!waiting_starts.isEmpty()) {
        idm_down(waiting_starts.takeFirst(), {});
        return;
    }
    emit runs_ended();
}

void Quorlen::run_failed(const QString &what)
{
    if (runs.empty())
        return;
    // Ended from the event loop, once the step that threw is over; only once, however often
    // it threw meanwhile.
    QTimer::singleShot(0, runs.back(), [this, run = runs.back(), what] {
        if (run->ended())
            return;
        inform(QStringLiteral("爬取中断：%1").arg(what));
        run->abandon(RunEnd::StepFailed);
    });
}

void Quorlen::at_event_point(const std::function<void()> &go_on)
{
    if (waiting_starts.isEmpty() || closing) {
        go_on();
        return;
    }
    idm_down(waiting_starts.takeFirst(), go_on);
}

// A close ends every run at once, the innermost first: nothing is fetched, handed off or
// recorded afterwards, and the program can end.
void Quorlen::closeEvent(QCloseEvent *event)
{
    closing = true;
    waiting_starts.clear();
    run_host->close_boxes();
    const std::vector<CrawlRun *> under_way = runs;
    for (auto run = under_way.rbegin(); run != under_way.rend(); ++run)
        (*run)->abandon(RunEnd::WindowClosed);
    closing = false;
    const bool ended_runs = !under_way.empty();
    QMainWindow::closeEvent(event);
    if (ended_runs)
        emit runs_ended();
}
