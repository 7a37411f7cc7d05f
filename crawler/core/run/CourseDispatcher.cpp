/*
 * Takes each course of a run from its entry to the point where it is skipped, failed or passed to
 * the hand-off. down_message_box looks the course up in the record on the background pool, and
 * look_up_ended then decides with yes_to_all, the answer that all courses of this dispatcher
 * share, or asks the user. Results come back through the callback then, not as return values.
 * Callbacks that touch the dispatcher are wrapped by steps_, which abandon() cancels.
 */
#include "CourseDispatcher.h"

#include "Console.h"
#include "OffThread.h"

#include <QDir>
#include <QFileInfo>

#include <variant>

// The parameters are moved from, so record_ and hand_off_ read the members through this->; the
// bare names would mean the emptied parameters. Members are built in declaration order, so
// whatever is passed on here must stay declared ahead of the member that takes it.
CourseDispatcher::CourseDispatcher(QString download_path, QString idm, SiteSettings site,
                                   RunHost &host, RunBackground &background)
    : download_path(std::move(download_path)), idm(std::move(idm)), site_(std::move(site)),
      host_(host), background_(background), record_(this->download_path),
      pages_(options_, host_, background_.pool()), lists_(pages_, options_, host_),
      hand_off_(this->idm, site_, options_, pages_, record_, host_, background_), steps_(host_)
{
}

CourseDispatcher::~CourseDispatcher() = default;

QString CourseDispatcher::create_dir(const QString &path)
{
    QString joined = download_path + '/' + path;
    const QFileInfo existing(joined);
    // Something that is not a folder in the subject folder's place would swallow every
    // download of the subject without a word.
    if (existing.exists() ? !existing.isDir() : !QDir().mkpath(joined))
        throw FolderError(QStringLiteral("无法创建文件夹：%1\n该学科已跳过。").arg(joined));
    // For "A/B" this is the save folder, "/" and "A/B"; mkpath has made A as well if it was
    // missing.
    return joined;
}

std::optional<CourseOutcome> CourseDispatcher::abandon()
{
    steps_.cancel();
    lists_.abandon();
    pages_.abandon();
    // Asked last, as its answer is the result: a course whose download manager had started still
    // has an outcome to report.
    return hand_off_.abandon();
}

void CourseDispatcher::down_message_box(const QString &url, const QString &subject_id,
                                        const QString &subject_name, const QString &path,
                                        const QString &file_name,
                                        const std::function<void(CourseOutcome)> &then)
{
    // Holds copies of the arguments because it runs after this method has returned, once the
    // lookup has ended and perhaps the user has answered.
    const std::function<void()> hand_off_course = [this, url, subject_id, subject_name, path,
                                                   file_name, then] {
        hand_off_.get_mp4_url(url, subject_id, subject_name, path, file_name, then);
    };

    console::write_line(QStringLiteral("开始爬取：") + subject_name);

    // A record of many runs is read off the window's thread.
    run_off_thread(
        background_.pool(), steps_.context(),
        [record = record_, subject_id]() -> std::variant<bool, RecordError> {
            // Works on its own copies of the record and the id, so nothing on the pool's thread
            // touches the dispatcher.
            try {
                return record.holds(subject_id);
            } catch (const RecordError &error) {
                // Passed back as a value, so that the step that takes the result can show the
                // error to the user.
                return error;
            }
        },
        steps_.then<std::variant<bool, RecordError> &&>(
            [this, subject_name, hand_off_course, then](std::variant<bool, RecordError> &&found) {
                // Without a readable record nobody can tell whether the course is a repeat, so it
                // is neither skipped nor handed off. It ends as failed, and then runs only after
                // the message has been shown.
                if (const auto *error = std::get_if<RecordError>(&found)) {
                    host_.inform(error->message(), steps_.then<>([then] {
                        then(CourseOutcome::failed(CourseTrouble::RecordUnreadable,
                                                   QStringLiteral("无法读取下载记录")));
                    }));
                    return;
                }
                look_up_ended(std::get<bool>(found), subject_name, hand_off_course, then);
            }));
}

// Decides what becomes of a looked-up course. An unrecorded one goes straight to the hand-off; a
// recorded one follows yes_to_all, and the user is asked only while that is still Ask. Each path
// ends in either then or hand_off_course, which passes then on.
void CourseDispatcher::look_up_ended(bool recorded, const QString &subject_name,
                                     const std::function<void()> &hand_off_course,
                                     const std::function<void(CourseOutcome)> &then)
{
    const QString skip_line = QStringLiteral("跳过已下载：") + subject_name;
    const QString repeat_line = QStringLiteral("重复下载：") + subject_name;
    if (!recorded) {
        hand_off_course();
        return;
    }
    if (yes_to_all == RepeatForAll::SkipAll) {
        console::write_line(skip_line);
        then(CourseOutcome::skipped());
        return;
    }
    if (yes_to_all == RepeatForAll::DownloadAll) {
        console::write_line(repeat_line);
        hand_off_course();
        return;
    }

    // The answer comes through a callback, so [=] copies the lines and both functions; yes_to_all
    // is reached through this, so the member itself changes.
    host_.ask_repeat(QStringLiteral("课程【") + subject_name
                         + QStringLiteral("】已下载。\n    点击【Yes】跳过下载。"),
                     steps_.then<RepeatAnswer>([=](RepeatAnswer answer) {
                         switch (answer) {
                         case RepeatAnswer::SkipAll:
                             // Set before then is called, since then may lead on to the next
                             // course, which has to find the answer in place.
                             yes_to_all = RepeatForAll::SkipAll;
                             console::write_line(skip_line);
                             then(CourseOutcome::skipped());
                             return;
                         case RepeatAnswer::Skip:
                             console::write_line(skip_line);
                             then(CourseOutcome::skipped());
                             return;
                         case RepeatAnswer::DownloadAll:
                             console::write_line(repeat_line);
                             yes_to_all = RepeatForAll::DownloadAll;
                             hand_off_course();
                             return;
                         // Leaves the switch for the hand-off below with yes_to_all still Ask, so
                         // the next recorded course is asked about again.
                         case RepeatAnswer::Download:
                             break;
                         }
                         console::write_line(repeat_line);
                         hand_off_course();
                     }));
}
