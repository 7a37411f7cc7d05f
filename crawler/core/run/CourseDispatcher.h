#pragma once

#include "CourseDictionary.h"
#include "CourseHandOff.h"
#include "CourseOutcome.h"
#include "DownloadRecord.h"
#include "ListCrawler.h"
#include "PageFetcher.h"
#include "RunHost.h"
#include "RunOptions.h"
#include "SiteSettings.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The names of the run's steps, as the program's written behaviour calls them:
//   create_dir        makes a subject folder (with its parents) under the save folder
//   get_html          fetches a page, tried again while no answer comes, and parses it off
//                     the window's thread: as HTML, or (flag false) as the video information
//   get_video_url     reads a subject's course list, every page of it (ListCrawler)
//   get_mp4_url       resolves a course to its video and hands it to the download manager
//                     (CourseHandOff)
//   down_message_box  a course's entry: start line, record lookup, repeat question, hand-off
//   exist_id          whether the record "ydown.txt" holds a course id (DownloadRecord)
//   create_write_txt  appends a line to the record (DownloadRecord)
//   yes_to_all        the answer to the repeat question that holds for the rest of the run

// A subject folder that cannot be made; the run reports it and skips the subject.
class FolderError : public DispatchError {
    using DispatchError::DispatchError;
};

// The steps of one download run, with what they share: the save folder and its record, the
// download manager, the run's connection cache and the user's answer for all recorded
// courses. It talks to the user only through its host.
class CourseDispatcher {
public:
    CourseDispatcher(QString download_path, QString idm, SiteSettings site, RunHost &host);
    ~CourseDispatcher();
    CourseDispatcher(const CourseDispatcher &) = delete;
    CourseDispatcher &operator=(const CourseDispatcher &) = delete;

    RunHost &host() const { return host_; }
    // The run's times and bounds: a seam for the tests and benchmarks.
    RunOptions &options() { return options_; }
    const DownloadRecord &record() const { return record_; }
    PageFetcher &pages() { return pages_; }
    ListCrawler &lists() { return lists_; }
    CourseHandOff &hand_off() { return hand_off_; }

    // Save folder + "/" + path, created with its missing parents when nothing is there.
    // Returns the joined path; throws FolderError when no folder can be there.
    QString create_dir(const QString &path);

    // The run's entry for one course; then gets its outcome once every failure has been
    // shown.
    void down_message_box(const QString &url, const QString &subject_id,
                          const QString &subject_name, const QString &path,
                          const QString &file_name, const std::function<void(CourseOutcome)> &then);

    // Ends every step under way at once: nothing more is fetched, handed off or recorded,
    // and no callback of them runs. Answers the outcome of a course that had been handed off
    // (its download manager started) when the course was under way.
    std::optional<CourseOutcome> abandon();

private:
    // The rest of a course's entry once the record has been looked up.
    void look_up_ended(bool recorded, const QString &subject_name,
                       const std::function<void()> &hand_off_course,
                       const std::function<void(CourseOutcome)> &then);

    QString download_path;
    QString idm;
    const SiteSettings site_;
    RunHost &host_;
    RunOptions options_;
    DownloadRecord record_;
    PageFetcher pages_;
    ListCrawler lists_;
    CourseHandOff hand_off_;
    // 0 asks about each recorded course, 1 skips every one, 2 hands every one off again.
    int yes_to_all = 0;
    std::unique_ptr<QObject> context_;
};
