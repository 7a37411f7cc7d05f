#pragma once

#include "CourseDictionary.h"
#include "CourseOutcome.h"
#include "HtmlDocument.h"
#include "HttpClient.h"
#include "JsonValue.h"
#include "RetryingGet.h"
#include "RunHost.h"

#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <variant>

// A page as the fetcher hands it back: an HTML document, or the video information.
using ParsedPage = std::variant<HtmlDocument, JsonValue>;

// A failure the dispatcher reports to the user; what() holds the message as UTF-8.
class DispatchError : public std::runtime_error {
public:
    explicit DispatchError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A subject folder that cannot be made; the run reports it and skips the subject.
class FolderError : public DispatchError {
    using DispatchError::DispatchError;
};

// A record file that cannot be made, read or written.
class RecordError : public DispatchError {
    using DispatchError::DispatchError;
};

// How reading a subject's course list ended.
struct ListReading {
    // The list pages read, and those that could not be (a fetch failed, a page was refused).
    int pages_read = 0;
    int pages_unread = 0;
    // The user closed the window at an event point: the run ends.
    bool interrupted = false;
};

// The dispatcher of one download run: it makes the subject folders, reads course lists,
// resolves each course to its video, hands it to the download manager and keeps the
// record "ydown.txt" in the save folder. It talks to the user only through its host.
class CourseDispatcher {
public:
    CourseDispatcher(QString download_path, QString idm, RunHost &host);
    virtual ~CourseDispatcher() = default;
    CourseDispatcher(const CourseDispatcher &) = delete;
    CourseDispatcher &operator=(const CourseDispatcher &) = delete;

    RunHost &host() const { return host_; }

    // Save folder + "/" + path, created with its missing parents when nothing is there.
    // Returns the joined path; throws FolderError when no folder can be there.
    QString create_dir(const QString &path);
    // Appends one record line; throws RecordError when the record cannot be written.
    void create_write_txt(const QString &subject);
    // Whether the record holds the id; throws RecordError when it cannot be made or read.
    bool exist_id(const QString &subject_id);

    // Fetches url and parses it as HTML (flag true) or as the video information (flag
    // false); a fetch that gets no answer at all is tried again (RetryPolicy). Throws
    // FetchError, or JsonParseError for text that is not JSON.
    ParsedPage get_html(const QString &url, bool flag = true);

    // Fills dict_course from the list page at url and, for the first page (p == 1),
    // from every further page, last page first.
    ListReading get_video_url(CourseDictionary &dict_course, const QString &url, int p);

    // Resolves one course to its video, hands it to the download manager under file_name
    // (without one, the title's own name: video_file_name) and records it. Every failure has
    // been shown when it returns.
    CourseOutcome get_mp4_url(const QString &url, const QString &subject_id, const QString &title,
                              const QString &path,
                              const std::optional<QString> &file_name = std::nullopt);

    // The run's entry for one course: start line, record lookup, repeat question, hand-off.
    CourseOutcome down_message_box(const QString &url, const QString &subject_id,
                                   const QString &subject_name, const QString &path,
                                   const std::optional<QString> &file_name = std::nullopt);

    // Seams for the tests and benchmarks; the program keeps the defaults.
    void set_fetch_limits(const FetchLimits &limits) { fetch_limits = limits; }
    void set_retry_policy(const RetryPolicy &policy) { retry_policy = policy; }
    void set_hand_off_pauses(std::chrono::milliseconds before_start,
                             std::chrono::milliseconds after_end);
    void set_download_manager_notice_delay(std::chrono::milliseconds delay)
    {
        download_manager_notice_delay = delay;
    }

private:
    void read_list_pages(CourseDictionary &dict_course, const QString &url, int p,
                         ListReading &reading);
    CourseOutcome hand_off(const JsonValue &video_information, const QString &subject_id,
                           const QString &title, const QString &path, const QString &file_name);
    void ensure_record_writable() const;
    void show_step(const QString &step) const;
    void pause(std::chrono::milliseconds duration) const;
    QString record_path() const;

    QString download_path;
    // 0 asks about each recorded course, 1 skips every one, 2 hands every one off again.
    int yes_to_all = 0;
    QString idm;
    RunHost &host_;

    // One connection cache for the run, its fetches waited for as the host waits.
    HttpSession http_session;
    FetchLimits fetch_limits;
    RetryPolicy retry_policy;
    // Fixed pauses around each start of the download manager: they give it time to take one
    // hand-off into its queue before the next one arrives.
    std::chrono::milliseconds pause_before_start{200};
    std::chrono::milliseconds pause_after_end{1000};
    // How long the download manager may run before the console says that the run waits for
    // it: well past the moment at which IDMan.exe has passed a video on to a running IDM.
    std::chrono::milliseconds download_manager_notice_delay{15000};
};
