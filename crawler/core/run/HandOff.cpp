// Resolving a course to its video and handing the video to the download manager.
#include "CourseDispatcher.h"

#include "Console.h"
#include "ProgramStartFailure.h"
#include "SiteAddresses.h"
#include "SiteSettings.h"
#include "VideoFileName.h"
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

CourseOutcome not_resolved(const QString &message)
{
    // The message without its closing full stop, as the run's log shows reasons.
    QString reason = message;
    reason.chop(1);
    return CourseOutcome::failed(CourseTrouble::NotResolved, reason.remove(QStringLiteral("抱歉")));
}

} // namespace

CourseOutcome CourseDispatcher::get_mp4_url(const QString &url, const QString &subject_id,
                                            const QString &title, const QString &path,
                                            const std::optional<QString> &file_name)
{
    const SiteSettings &site = SiteSettings::current();
    try {
        show_step(QStringLiteral("读取课程页面"));
        const auto course_page = std::get<HtmlDocument>(get_html(url));
        const auto play_anchor =
            course_page.find_first("a", ElementCondition::attribute_equals("id", "unloginplay"));
        if (!play_anchor || !play_anchor->has_attribute("href")) {
            host().inform(no_play_link);
            return not_resolved(no_play_link);
        }

        const QString play_link = play_anchor->attribute("href");
        show_step(QStringLiteral("读取播放页面"));
        const auto play_page = std::get<HtmlDocument>(
            get_html(site_addresses::play_page(site.course_site_base, play_link)));
        const auto video_id = video_location::video_id(play_page);
        if (!video_id) {
            host().inform(no_download_link);
            return not_resolved(no_download_link);
        }

        show_step(QStringLiteral("读取视频信息"));
        const auto video_information = std::get<JsonValue>(
            get_html(site_addresses::video_information(site.video_service_base, *video_id), false));
        // A title alone always has a name: the longest name leaves it room.
        return hand_off(video_information, subject_id, title, path,
                        file_name.value_or(*video_file_name(title)));
    } catch (const FetchError &error) {
        host().inform(
            QStringLiteral("无法读取页面：%1\n原因：%2").arg(error.url(), error.reason()));
        return CourseOutcome::failed(CourseTrouble::PageUnreadable,
                                     QStringLiteral("无法读取页面（%1）").arg(error.reason()));
    } catch (const JsonParseError &) {
        host().inform(no_download_link);
        return not_resolved(no_download_link);
    }
}

CourseOutcome CourseDispatcher::hand_off(const JsonValue &video_information,
                                         const QString &subject_id, const QString &title,
                                         const QString &path, const QString &file_name)
{
    QString mp4_address;
    try {
        mp4_address = video_location::mp4_address(video_information);
        // A record that cannot take the line keeps the video from being handed off: the
        // next run could not tell that it was.
        ensure_record_writable();
    } catch (const RecordError &error) {
        host().inform(error.message());
        return CourseOutcome::failed(CourseTrouble::RecordUnwritable,
                                     QStringLiteral("无法写入下载记录"));
    } catch (const JsonAccessError &) {
        host().inform(no_download_link);
        return not_resolved(no_download_link);
    }

    show_step(QStringLiteral("稍候交给IDM"));
    pause(pause_before_start);

    QProcess download_manager;
    download_manager.setProcessChannelMode(QProcess::ForwardedChannels);
    download_manager.start(idm,
                           {QStringLiteral("/d"), mp4_address, QStringLiteral("/p"), path,
                            QStringLiteral("/f"), file_name, QStringLiteral("/n"),
                            QStringLiteral("/a")});
    host().wait([&] { return download_manager.state() != QProcess::Starting; });
    if (download_manager.state() == QProcess::NotRunning) {
        host().inform(QStringLiteral("无法启动IDM下载器：%1\n原因：%2")
                          .arg(idm, program_start_failure_reason(idm)));
        return CourseOutcome::failed(CourseTrouble::DownloadManagerUnstartable,
                                     QStringLiteral("无法启动IDM下载器"));
    }

    // Only a course the download manager got is recorded as handed off. A record that
    // refuses the line (a full disk) would refuse every further course's line as well, and
    // each of those videos would be handed off without the record knowing it.
    std::optional<QString> record_failure;
    try {
        create_write_txt(title + subject_id);
    } catch (const RecordError &) {
        record_failure =
            QStringLiteral("无法写入下载记录：%1\n该课程已交给下载器，但没有记入下载记录。")
                .arg(record_path());
    }

    // IDMan.exe hands the video to the running IDM and ends. Started while IDM is not
    // running, it is IDM itself and does not end: the user learns why nothing moves. Its exit
    // status says nothing the program acts on.
    show_step(QStringLiteral("等待IDM接收"));
    QTimer notice;
    notice.setSingleShot(true);
    QObject::connect(&notice, &QTimer::timeout, [this] {
        console::write_line(waiting_for_download_manager);
        show_step(download_manager_still_running);
    });
    notice.start(download_manager_notice_delay);
    host().wait([&] { return download_manager.state() == QProcess::NotRunning; });
    notice.stop();

    show_step(QStringLiteral("稍候读取下一个课程"));
    pause(pause_after_end);
    if (record_failure) {
        host().inform(*record_failure);
        return {CourseResult::HandedOff, CourseTrouble::RecordUnwritable,
                QStringLiteral("没有记入下载记录")};
    }
    return CourseOutcome::handed_off();
}
