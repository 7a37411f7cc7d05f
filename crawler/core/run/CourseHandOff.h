#pragma once

#include "CourseOutcome.h"
#include "JsonValue.h"
#include "PageFetcher.h"
#include "RunOptions.h"
#include "StepChain.h"

#include <QObject>
#include <QProcess>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class DownloadRecord;
class RunBackground;
class RunHost;
struct SiteSettings;

// Resolves a course to its video (course page, play page, video information) and hands the
// video to the download manager, then records it. One course at a time.
class CourseHandOff {
public:
    // The play pages and video information are read from site's two addresses; a download
    // manager still running when its course ends early is let go to background.
    CourseHandOff(QString idm, const SiteSettings &site, const RunOptions &options,
                  PageFetcher &pages, const DownloadRecord &record, RunHost &host,
                  RunBackground &background);
    ~CourseHandOff();
    CourseHandOff(const CourseHandOff &) = delete;
    CourseHandOff &operator=(const CourseHandOff &) = delete;

    // Resolves the course at url and hands its video off under file_name into the folder
    // path (get_mp4_url); then gets the course's outcome once every failure has been shown.
    void get_mp4_url(const QString &url, const QString &subject_id, const QString &title,
                     const QString &path, const QString &file_name,
                     std::function<void(CourseOutcome)> then);

    // What a course's page or its play page holds for the hand-off, read off the window's
    // thread: the link or the id looked for, if the page has it; the server's error answer, if
    // it has not.
    using PageFinding = std::variant<FetchError, ErrorPage, std::optional<QString>>;

    // Ends the course under way at once. A download manager already started is left
    // running, and its course recorded: the outcome is then that of a course handed off.
    std::optional<CourseOutcome> abandon();

private:
    struct Course;
    // The video information as the service answered it.
    struct VideoInformation {
        VideoInformation(FetchError error) : reading(std::move(error)) {}
        VideoInformation(PageReading reading, std::optional<ErrorPage> error_page)
            : reading(std::move(reading)), error_page(std::move(error_page))
        {
        }
        PageReading reading;
        std::optional<ErrorPage> error_page;
    };
    // The six steps, in their order.
    void read_course_page(const std::shared_ptr<Course> &course, const QString &url);
    void read_play_page(const std::shared_ptr<Course> &course, const QString &play_link);
    void read_video_information(const std::shared_ptr<Course> &course, const QString &video_id);
    void pause_before_start(const std::shared_ptr<Course> &course,
                            const JsonValue &video_information,
                            const std::optional<ErrorPage> &error_page);
    void start_download_manager(const std::shared_ptr<Course> &course);
    void wait_for_download_manager(const std::shared_ptr<Course> &course);

    // What a page step found; nothing once the course failed for want of it.
    std::optional<QString> found(const std::shared_ptr<Course> &course, const PageFinding &page,
                                 const QString &missing);
    void page_failed(const std::shared_ptr<Course> &course, const FetchError &error);
    void no_video_address(const std::shared_ptr<Course> &course,
                          const std::optional<ErrorPage> &error_page);
    void record(const std::shared_ptr<Course> &course);
    std::optional<QString> own_downloader_taken(const std::shared_ptr<Course> &course,
                                                int exit_code, QProcess::ExitStatus exit_status);
    void fail(const std::shared_ptr<Course> &course, const QString &box,
              const CourseOutcome &outcome);
    void show_step(const QString &step) const;
    void let_download_manager_go();

    QString idm_;
    // Quorlen's own downloader says whether it took the video: its course is recorded only
    // once it has. IDM's exit status says nothing, and its course is recorded at its start.
    bool own_downloader_;
    const SiteSettings &site_;
    const RunOptions &options_;
    PageFetcher &pages_;
    const DownloadRecord &record_;
    RunHost &host_;
    RunBackground &background_;
    StepChain steps_;
    std::shared_ptr<Course> course_;
    // The download manager of the course under way, from its start to its end.
    QProcess *download_manager_ = nullptr;
};
