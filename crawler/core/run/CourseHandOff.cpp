#include "CourseHandOff.h"

#include "Console.h"
#include "DownloadRecord.h"
#include "OwnDownloader.h"
#include "PageFetcher.h"
#include "ProgramStartFailure.h"
#include "RunBackground.h"
#include "RunHost.h"
#include "SiteAddresses.h"
#include "SiteSettings.h"
#include "VideoLocation.h"

#include <QProcess>
#include <QTimer>

namespace {

const QString no_play_link = QStringLiteral("抱歉没找到视频播放链接。");
const QString no_download_link = QStringLiteral("抱歉没找到下载链接。");
// The status bar has room for the first sentence; the console line says what to do.
const QString download_manager_still_running =
    QStringLiteral("正在等待IDM：IDMan.exe 一直没有结束，爬取停在这里等它。");
const QString waiting_for_download_manager = download_manager_still_running
    + QStringLiteral("IDM 要在开始爬取之前打开；"
                     "如果开始时 IDM 没有运行，请关掉 Quorlen，先打开 IDM，再重新开始爬取。");
// How long the end of a run waits for a download manager whose start is not yet confirmed:
// started, it has the video, and the record must say so.
constexpr int start_confirmation_ms = 500;

CourseOutcome not_resolved(const QString &message)
{
    // The message without its closing full stop, as the run's log shows reasons.
    QString reason = message;
    reason.chop(1);
    return CourseOutcome::failed(CourseTrouble::NotResolved, reason.remove(QStringLiteral("抱歉")));
}

CourseOutcome page_unreadable(const FetchError &error)
{
    return CourseOutcome::failed(CourseTrouble::PageUnreadable,
                                 QStringLiteral("无法读取页面（%1）").arg(error.reason()));
}

QString page_unreadable_text(const FetchError &error)
{
    return QStringLiteral("无法读取页面：%1\n原因：%2").arg(error.url(), error.reason());
}

CourseOutcome server_answered(const ErrorPage &page)
{
    return CourseOutcome::failed(CourseTrouble::NotResolved, page.reason());
}

using PageFinding = CourseHandOff::PageFinding;

PageFinding found_or_error_page(std::optional<QString> found,
                                const std::optional<ErrorPage> &error_page)
{
    if (!found && error_page)
        return *error_page;
    return found;
}

PageFinding find_play_link(PageReading &&page, const std::optional<ErrorPage> &error_page)
{
    if (auto *error = std::get_if<FetchError>(&page))
        return std::move(*error);
    const auto play_anchor = std::get<HtmlDocument>(page).find_first(
        "a", ElementCondition::attribute_equals("id", "unloginplay"));
    if (!play_anchor || !play_anchor->has_attribute("href"))
        return found_or_error_page({}, error_page);
    return std::optional<QString>(play_anchor->attribute("href"));
}

PageFinding find_video_id(PageReading &&page, const std::optional<ErrorPage> &error_page)
{
    if (auto *error = std::get_if<FetchError>(&page))
        return std::move(*error);
    return found_or_error_page(video_location::video_id(std::get<HtmlDocument>(page)), error_page);
}

} // namespace

// The course under way and how far its hand-off has got.
struct CourseHandOff::Course {
    QString subject_id;
    QString title;
    QString path;
    QString file_name;
    QString mp4_address;
    std::function<void(CourseOutcome)> then;
    // Once its download manager has started: the course is handed off, and recorded unless
    // the record refused the line (record_failure says so then).
    bool handed_off = false;
    std::optional<QString> record_failure;
};

CourseHandOff::CourseHandOff(QString idm, const SiteSettings &site, const RunOptions &options,
                             PageFetcher &pages, const DownloadRecord &record, RunHost &host,
                             RunBackground &background)
    : idm_(std::move(idm)), own_downloader_(is_own_downloader(idm_)), site_(site),
      options_(options), pages_(pages), record_(record), host_(host), background_(background),
      steps_(host)
{
}

CourseHandOff::~CourseHandOff()
{
    let_download_manager_go();
}

void CourseHandOff::show_step(const QString &step) const
{
    host_.show_progress({RunProgress::Kind::Step, step});
}

void CourseHandOff::fail(const std::shared_ptr<Course> &course, const QString &box,
                         const CourseOutcome &outcome)
{
    host_.inform(box, steps_.then<>([this, course, outcome] {
        course_.reset();
        course->then(outcome);
    }));
}

// A page of the course not read: a box says why, unless the site is gone, which the run
// tells once for all the courses it could not read.
void CourseHandOff::page_failed(const std::shared_ptr<Course> &course, const FetchError &error)
{
    if (error.failure() == FetchFailure::NoAnswer) {
        course_.reset();
        course->then(CourseOutcome::failed(CourseTrouble::SiteGone, error.reason()));
        return;
    }
    fail(course, page_unreadable_text(error), page_unreadable(error));
}

// The hand-off's six steps, each started by the one before it once its answer is in:
// read_course_page, read_play_page, read_video_information, pause_before_start,
// start_download_manager and wait_for_download_manager. A step that fails ends the course
// through fail(), with a box; a page step's failure is told apart once, in found().
void CourseHandOff::get_mp4_url(const QString &url, const QString &subject_id, const QString &title,
                                const QString &path, const QString &file_name,
                                std::function<void(CourseOutcome)> then)
{
    auto course = std::make_shared<Course>();
    *course = Course{subject_id, title, path, file_name, {}, std::move(then), false, {}};
    course_ = course;
    read_course_page(course, url);
}

std::optional<QString> CourseHandOff::found(const std::shared_ptr<Course> &course,
                                            const PageFinding &page, const QString &missing)
{
    if (const auto *error = std::get_if<FetchError>(&page)) {
        page_failed(course, *error);
        return std::nullopt;
    }
    if (const auto *error_page = std::get_if<ErrorPage>(&page)) {
        fail(course, error_page->text(), server_answered(*error_page));
        return std::nullopt;
    }
    const auto &found = std::get<std::optional<QString>>(page);
    if (!found)
        fail(course, missing, not_resolved(missing));
    return found;
}

void CourseHandOff::read_course_page(const std::shared_ptr<Course> &course, const QString &url)
{
    show_step(QStringLiteral("读取课程页面"));
    pages_.get_html<PageFinding>(url, true, find_play_link,
                                 [this, course](const PageFinding &page) {
                                     if (const auto play_link = found(course, page, no_play_link))
                                         read_play_page(course, *play_link);
                                 });
}

void CourseHandOff::read_play_page(const std::shared_ptr<Course> &course, const QString &play_link)
{
    show_step(QStringLiteral("读取播放页面"));
    const QString url = site_addresses::play_page(site_.course_site_base, play_link);
    pages_.get_html<PageFinding>(url, true, find_video_id, [this, course](const PageFinding &page) {
        if (const auto video_id = found(course, page, no_download_link))
            read_video_information(course, *video_id);
    });
}

void CourseHandOff::read_video_information(const std::shared_ptr<Course> &course,
                                           const QString &video_id)
{
    show_step(QStringLiteral("读取视频信息"));
    pages_.get_html<VideoInformation>(
        site_addresses::video_information(site_.video_service_base, video_id), false,
        [](PageReading &&page, const std::optional<ErrorPage> &error_page) {
            return VideoInformation{std::move(page), error_page};
        },
        [this, course](VideoInformation information) {
            const PageReading &page = information.reading;
            if (const auto *error = std::get_if<FetchError>(&page)) {
                page_failed(course, *error);
                return;
            }
            if (std::holds_alternative<JsonParseError>(page)) {
                no_video_address(course, information.error_page);
                return;
            }
            pause_before_start(course, std::get<JsonValue>(page), information.error_page);
        });
}

void CourseHandOff::no_video_address(const std::shared_ptr<Course> &course,
                                     const std::optional<ErrorPage> &error_page)
{
    if (error_page)
        fail(course, error_page->text(), server_answered(*error_page));
    else
        fail(course, no_download_link, not_resolved(no_download_link));
}

void CourseHandOff::pause_before_start(const std::shared_ptr<Course> &course,
                                       const JsonValue &video_information,
                                       const std::optional<ErrorPage> &error_page)
{
    try {
        course->mp4_address = video_location::mp4_address(video_information);
        // A record that cannot take the line keeps the video from being handed off: the
        // next run could not tell that it was.
        record_.ensure_writable();
    } catch (const RecordError &error) {
        fail(course, error.message(),
             CourseOutcome::failed(CourseTrouble::RecordUnwritable,
                                   QStringLiteral("无法写入下载记录")));
        return;
    } catch (const JsonAccessError &) {
        no_video_address(course, error_page);
        return;
    }

    show_step(QStringLiteral("稍候交给IDM"));
    steps_.after(options_.pause_before_start, [this, course] { start_download_manager(course); });
}

void CourseHandOff::start_download_manager(const std::shared_ptr<Course> &course)
{
    download_manager_ = new QProcess;
    // What the own downloader says on standard error is its reason for a refusal; the console
    // gets it all the same (own_downloader_taken).
    download_manager_->setProcessChannelMode(own_downloader_ ? QProcess::ForwardedOutputChannel
                                                             : QProcess::ForwardedChannels);
    QObject::connect(download_manager_, &QProcess::started, steps_.context(),
                     steps_.then<>([this, course] {
                         if (!own_downloader_)
                             record(course);
                         wait_for_download_manager(course);
                     }));
    QObject::connect(
        download_manager_, &QProcess::errorOccurred, steps_.context(),
        steps_.then<QProcess::ProcessError>([this, course](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            download_manager_->deleteLater();
            download_manager_ = nullptr;
            fail(course,
                 QStringLiteral("无法启动IDM下载器：%1\n原因：%2")
                     .arg(idm_, program_start_failure_reason(idm_)),
                 CourseOutcome::failed(CourseTrouble::DownloadManagerUnstartable,
                                       QStringLiteral("无法启动IDM下载器")));
        }));
    download_manager_->start(idm_,
                             {QStringLiteral("/d"), course->mp4_address, QStringLiteral("/p"),
                              course->path, QStringLiteral("/f"), course->file_name,
                              QStringLiteral("/n"), QStringLiteral("/a")});
}

// Only a course the download manager got is recorded as handed off. A record that refuses
// the line (a full disk) would refuse every further course's line as well, and each of those
// videos would be handed off without the record knowing it.
void CourseHandOff::record(const std::shared_ptr<Course> &course)
{
    course->handed_off = true;
    try {
        record_.append(course->title + course->subject_id);
    } catch (const RecordError &) {
        course->record_failure =
            QStringLiteral("无法写入下载记录：%1\n该课程已交给下载器，但没有记入下载记录。")
                .arg(record_.path());
    }
}

// IDMan.exe hands the video to the running IDM and ends. Started while IDM is not running,
// it is IDM itself and does not end: the user learns why nothing moves.
void CourseHandOff::wait_for_download_manager(const std::shared_ptr<Course> &course)
{
    show_step(QStringLiteral("等待IDM接收"));
    auto *notice = new QTimer(steps_.context());
    notice->setSingleShot(true);
    QObject::connect(notice, &QTimer::timeout, steps_.context(), steps_.then<>([this] {
        console::write_line(waiting_for_download_manager);
        show_step(download_manager_still_running);
    }));
    notice->start(options_.download_manager_notice_delay);
    // IDM's exit status says nothing; the own downloader's says whether it took the video.
    QObject::connect(
        download_manager_, qOverload<int, QProcess::ExitStatus>(&QProcess::finished),
        steps_.context(),
        steps_.then<int, QProcess::ExitStatus>(
            [this, course, notice](int exit_code, QProcess::ExitStatus exit_status) {
                notice->deleteLater();
                const std::optional<QString> refusal =
                    own_downloader_taken(course, exit_code, exit_status);
                download_manager_->deleteLater();
                download_manager_ = nullptr;
                if (refusal) {
                    fail(course, *refusal,
                         CourseOutcome::failed(CourseTrouble::DownloaderRefused, *refusal));
                    return;
                }
                show_step(QStringLiteral("稍候读取下一个课程"));
                steps_.after(options_.pause_after_end, [this, course] {
                    if (course->record_failure) {
                        fail(course, *course->record_failure,
                             {CourseResult::HandedOff, CourseTrouble::RecordUnwritable,
                              QStringLiteral("没有记入下载记录")});
                        return;
                    }
                    course_.reset();
                    course->then(CourseOutcome::handed_off());
                });
            }));
}

// The own downloader's course is recorded once it has ended having taken the video; what it
// said goes on to the console, as IDM's words do. Answers why it did not take it.
std::optional<QString> CourseHandOff::own_downloader_taken(const std::shared_ptr<Course> &course,
                                                           int exit_code,
                                                           QProcess::ExitStatus exit_status)
{
    if (!own_downloader_)
        return std::nullopt;
    const QByteArray said = download_manager_->readAllStandardError();
    if (!said.isEmpty())
        console::pass_on_error_output(said);
    std::optional<QString> refusal = own_downloader_refusal(exit_status, exit_code, said);
    if (!refusal)
        record(course);
    return refusal;
}

std::optional<CourseOutcome> CourseHandOff::abandon()
{
    steps_.cancel();
    const std::shared_ptr<Course> course = std::exchange(course_, nullptr);
    if (course && download_manager_ && !course->handed_off) {
        if (own_downloader_) {
            // It ends within milliseconds, having taken the video or not.
            if (download_manager_->state() != QProcess::NotRunning
                && download_manager_->waitForFinished(start_confirmation_ms))
                own_downloader_taken(course, download_manager_->exitCode(),
                                     download_manager_->exitStatus());
        } else if (download_manager_->state() == QProcess::Starting
                   && download_manager_->waitForStarted(start_confirmation_ms)) {
            record(course);
        }
    }
    let_download_manager_go();
    if (!course || !course->handed_off)
        return std::nullopt;
    if (course->record_failure)
        return CourseOutcome{CourseResult::HandedOff, CourseTrouble::RecordUnwritable,
                             QStringLiteral("没有记入下载记录")};
    return CourseOutcome::handed_off();
}

void CourseHandOff::let_download_manager_go()
{
    QProcess *process = std::exchange(download_manager_, nullptr);
    if (!process)
        return;
    process->disconnect();
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // The user's program: a QProcess destroyed would kill it.
    background_.let_go(process);
}
