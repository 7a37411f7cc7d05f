// Resolving a course to its video and handing the video to the download manager.
#include "IdmDown.h"

#include "SiteAddresses.h"
#include "SiteSettings.h"
#include "VideoLocation.h"

#include <QProcess>
#include <QThread>

namespace {

const QString no_play_link = QStringLiteral("抱歉没找到视频播放链接。");
const QString no_download_link = QStringLiteral("抱歉没找到下载链接。");

// The file name must keep the video inside the subject folder, whatever the title says.
// Windows allows a few more characters in no file name at all (and a ':' would hide the
// video in a stream of another file), so there they go the same way.
QString file_name_for(const QString &title)
{
    QString name = title;
    name.replace('/', '_').replace('\\', '_');
#ifdef Q_OS_WIN
    for (const QChar forbidden : QStringLiteral(":*?\"<>|"))
        name.replace(forbidden, '_');
#endif
    return name + QStringLiteral(".mp4");
}

} // namespace

bool IdmDown::get_mp4_url(const QString &url, const QString &subject_id, const QString &title,
                          const QString &path)
{
    const SiteSettings &site = SiteSettings::current();
    try {
        const auto course_page = std::get<HtmlDocument>(get_html(url));
        const auto play_anchor =
            course_page.find_first("a", ElementCondition::attribute_equals("id", "unloginplay"));
        if (!play_anchor || !play_anchor->has_attribute("href")) {
            show_information(no_play_link);
            return false;
        }

        const QString play_link = play_anchor->attribute("href");
        const auto play_page =
            std::get<HtmlDocument>(get_html(site_addresses::play_page(site.course_site_base, play_link)));
        const auto video_id = video_location::video_id(play_page);
        if (!video_id) {
            show_information(no_download_link);
            return false;
        }

        const auto video_information = std::get<JsonValue>(
            get_html(site_addresses::video_information(site.video_service_base, *video_id), false));
        return hand_off(video_information, subject_id, title, path);
    } catch (const FetchError &error) {
        show_fetch_failure(error);
    } catch (const JsonParseError &) {
        show_information(no_download_link);
    }
    return false;
}

bool IdmDown::hand_off(const JsonValue &video_information, const QString &subject_id,
                       const QString &title, const QString &path)
{
    // Whatever fails here ends the hand-off; what was done before the failure stays done.
    try {
        const QString mp4_address = video_location::mp4_address(video_information);
        create_write_txt(title + subject_id);
        QThread::msleep(static_cast<unsigned long>(pause_before_start.count()));
        start_download_manager(mp4_address, path, title);
        QThread::msleep(static_cast<unsigned long>(pause_after_end.count()));
        return true;
    } catch (const RecordError &error) {
        show_information(error.message());
    } catch (...) {
        show_information(no_download_link);
    }
    return false;
}

void IdmDown::start_download_manager(const QString &mp4_address, const QString &path,
                                     const QString &title) const
{
    QProcess download_manager;
    download_manager.setProcessChannelMode(QProcess::ForwardedChannels);
    download_manager.start(idm, {QStringLiteral("/d"), mp4_address, QStringLiteral("/p"), path,
                                 QStringLiteral("/f"), file_name_for(title),
                                 QStringLiteral("/n"), QStringLiteral("/a")});
    if (!download_manager.waitForStarted(-1))
        throw std::runtime_error(download_manager.errorString().toStdString());
    // Its exit status says nothing the program acts on.
    download_manager.waitForFinished(-1);
}
