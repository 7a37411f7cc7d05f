// The dispatcher's entry for one course, with the question whether to download a
// recorded course again.
#include "CourseDispatcher.h"

#include "Console.h"

// Ends with exactly one outcome for the course. An unrecorded course is handed off without a
// question; for a recorded one yes_to_all decides: 1 skips it, 2 hands it off again, and another
// value leads to the question.
CourseOutcome CourseDispatcher::down_message_box(const QString &url, const QString &subject_id,
                                                 const QString &subject_name, const QString &path,
                                                 const std::optional<QString> &file_name)
{
    const QString skip_line = QStringLiteral("跳过已下载：") + subject_name;
    const QString repeat_line = QStringLiteral("重复下载：") + subject_name;
    const auto hand_off_course = [&] {
        return get_mp4_url(url, subject_id, subject_name, path, file_name);
    };

    console::write_line(QStringLiteral("开始爬取：") + subject_name);

    bool recorded = false;
    try {
        // An unreadable record fails the course instead of counting as "not recorded", which would
        // download it again unasked.
        recorded = exist_id(subject_id);
    } catch (const RecordError &error) {
        host().inform(error.message());
        return CourseOutcome::failed(CourseTrouble::RecordUnreadable,
                                     QStringLiteral("无法读取下载记录"));
    }

    if (!recorded)
        return hand_off_course();
    // An earlier answer for all courses settles this one, so the user is not asked again.
    if (yes_to_all == 1) {
        console::write_line(skip_line);
        return CourseOutcome::skipped();
    }
    if (yes_to_all == 2) {
        console::write_line(repeat_line);
        return hand_off_course();
    }

    switch (host().ask_repeat(QStringLiteral("课程【") + subject_name
                              + QStringLiteral("】已下载。\n    点击【Yes】跳过下载。"))) {
    case RepeatAnswer::SkipAll:
        yes_to_all = 1;
        console::write_line(skip_line);
        return CourseOutcome::skipped();
    case RepeatAnswer::Skip:
        console::write_line(skip_line);
        return CourseOutcome::skipped();
    case RepeatAnswer::DownloadAll:
        console::write_line(repeat_line);
        yes_to_all = 2;
        return hand_off_course();
    // Leaves yes_to_all as it was, unlike DownloadAll, so the next recorded course brings the
    // question up again.
    case RepeatAnswer::Download:
        break;
    }
    console::write_line(repeat_line);
    return hand_off_course();
}
