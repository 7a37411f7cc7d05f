// Resolving a course to its video and handing the video to the download manager.
#include "IdmDown.h"

#include "Console.h"
#include "ProgramStartFailure.h"
#include "SiteAddresses.h"
#include "SiteSettings.h"
#include "VideoFileName.h"
#include "VideoLocation.h"

#include <QProcess>
#include <QThread>

namespace {

const QString no_play_link = QStringLiteral("抱歉没找到视频播放链接。");
const QString no_download_link = QStringLiteral("抱歉没找到下载链接。");
const QString waiting_for_download_manager = QStringLiteral(
    "正在等待IDM：IDMan.exe 一直没有结束，爬取停在这里等它。IDM 要在开始爬取之前打开；"
    "如果开始时 IDM 没有运行，请关掉 Quorlen，先打开 IDM，再重新开始爬取。");

void pause(std::chrono::milliseconds duration)
{
    QThread::msleep(static_cast<unsigned long>(duration.count()));
}

} // namespace

CourseOutcome IdmDown::get_mp4_url(const QString &url, const QString &subject_id,
                                   const QString &title, const QString &path)
{
    const SiteSettings &site = SiteSettings::current();
    try {
        const auto course_page = std::get<HtmlDocument>(get_html(url));
        const auto play_anchor =
            course_page.find_first("a", ElementCondition::attribute_equals("id", "unloginplay"));
        if (!play_anchor || !play_anchor->has_attribute("href")) {
            show_information(no_play_link);
            return CourseOutcome::Failed;
        }

        const QString play_link = play_anchor->attribute("href");
        const auto play_page = std::get<HtmlDocument>(
            get_html(site_addresses::play_page(site.course_site_base, play_link)));
        const auto video_id = video_location::video_id(play_page);
        if (!video_id) {
            show_information(no_download_link);
            return CourseOutcome::Failed;
        }

        const auto video_information = std::get<JsonValue>(
            get_html(site_addresses::video_information(site.video_service_base, *video_id), false));
        return hand_off(video_information, subject_id, title, path);
    } catch (const FetchError &error) {
        show_fetch_failure(error);
    } catch (const JsonParseError &) {
        show_information(no_download_link);
    }
    return CourseOutcome::Failed;
}

CourseOutcome IdmDown::hand_off(const JsonValue &video_information, const QString &subject_id,
                                const QString &title, const QString &path)
{
    QString mp4_address;
    try {
        mp4_address = video_location::mp4_address(video_information);
        // A record that cannot take the line keeps the video from being handed off: the
        // next run could not tell that it was. Nor could it take the next course's line.
        ensure_record_writable();
    } catch (const RecordError &error) {
        show_information(error.message());
        every_further_course_would_fail = true;
        return CourseOutcome::Failed;
    } catch (const JsonAccessError &) {
        show_information(no_download_link);
        return CourseOutcome::Failed;
    }

    pause(pause_before_start);
    QProcess download_manager;
    download_manager.setProcessChannelMode(QProcess::ForwardedChannels);
    download_manager.start(idm,
                           {QStringLiteral("/d"), mp4_address, QStringLiteral("/p"), path,
                            QStringLiteral("/f"), *video_file_name(title), QStringLiteral("/n"),
                            QStringLiteral("/a")});
    if (!download_manager.waitForStarted(-1)) {
        show_information(QStringLiteral("无法启动IDM下载器：%1\n原因：%2")
                             .arg(idm, program_start_failure_reason(idm)));
        every_further_course_would_fail = true;
        return CourseOutcome::Failed;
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
        every_further_course_would_fail = true;
    }
    // IDMan.exe hands the video to the running IDM and ends. Started while IDM is not
    // running, it is IDM itself and does not end: the user learns why nothing moves. Its exit
    // status says nothing the program acts on.
    if (!download_manager.waitForFinished(static_cast<int>(download_manager_notice_delay.count()))
        && download_manager.state() != QProcess::NotRunning) {
        console::write_line(waiting_for_download_manager);
        download_manager.waitForFinished(-1);
    }
    pause(pause_after_end);
    if (record_failure)
        show_information(*record_failure);
    return CourseOutcome::HandedOff;
}
