#pragma once

#include "CourseDictionary.h"
#include "CourseHandOff.h"
#include "CourseOutcome.h"
#include "DownloadRecord.h"
#include "ListCrawler.h"
#include "PageFetcher.h"
#include "RunBackground.h"
#include "RunHost.h"
#include "RunOptions.h"
#include "SiteSettings.h"
#include "StepChain.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The names kept from the program's written behaviour, and what each really carries.
// The run's steps:
//   create_dir        makes a subject folder (with its parents) under the save folder
//   get_html          fetches a page, tried again while no answer comes, and parses it off
//                     the window's thread: as HTML, or (flag false) as the video information
//   get_video_url     reads a subject's course list, every page of it (ListCrawler); p is the
//                     number of the list page it starts at
//   get_mp4_url       resolves a course to its video and hands it to the download manager
//                     (CourseHandOff)
//   down_message_box  a course's entry: start line, record lookup, repeat question (the box
//                     of its name, for a course recorded already), hand-off
//   exist_id          whether the record "ydown.txt" holds a course id (DownloadRecord)
//   create_write_txt  appends a line to the record (DownloadRecord)
// What they are given and keep:
//   subject_id        a course's id on the site (not a subject's): what the record keeps
//                     after the title
//   subject_name      a course's title (not a subject's name): the record line's start and
//                     the video's name
//   dict_course       a subject's courses by id, in the list's order, with their titles
//   download_path     the save folder, the root of the grade and subject folders
//   idm               the path of the download manager's program (IDMan.exe, IDM's own or
//                     Quorlen's downloader)
//   yes_to_all        the answer to the repeat question that holds for the rest of the run
//                     (RepeatForAll)
// The window's (Quorlen):
//   down              the dispatcher of the most recent run: each step of every run under
//                     way takes it at its start, so that a run that a nested one interrupted
//                     goes on with the nested run's dispatcher
//   idm_down          starts a run for a press of 开始爬取
//   gid, sid          the site's identifiers of the grades (by grade id) and subjects (by
//                     name)
//   grade_id          the chosen grade's button id, 0 to 8; grade_name its text
//   select_path       the save field's text at the last press of its browse button
//   radio_clicked, unselect, reset_group, join_checkbox, remove_checkbox
//                     the choice of a grade and its subjects; add_idm and set_save_path the
//                     two pickers; download the press of 开始爬取

// The answer to the repeat question that holds for the rest of the run, once the user gave
// one for all recorded courses (yes_to_all).
enum class RepeatForAll {
    // None yet: each recorded course is asked about.
    Ask,
    SkipAll,
    DownloadAll,
};

// A subject folder that cannot be made; the run reports it and skips the subject.
class FolderError : public DispatchError {
    using DispatchError::DispatchError;
};

// The steps of one download run, with what they share: the save folder and its record, the
// download manager, the run's connection cache and the user's answer for all recorded
// courses. It talks to the user only through its host.
class CourseDispatcher {
public:
    // Its pages are parsed on background's pool, and a download manager still running when
    // the run ends is let go to it.
    CourseDispatcher(QString download_path, QString idm, SiteSettings site, RunHost &host,
                     RunBackground &background);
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
    RunBackground &background_;
    RunOptions options_;
    DownloadRecord record_;
    PageFetcher pages_;
    ListCrawler lists_;
    CourseHandOff hand_off_;
    RepeatForAll yes_to_all = RepeatForAll::Ask;
    StepChain steps_;
};
