// The dispatcher's entry for one course, with the question whether to download a
// recorded course again.
#include "IdmDown.h"

#include "Console.h"

#include <QMessageBox>

// Decides in order: an unrecorded course goes straight to get_mp4_url, a recorded one follows the
// standing answer in yes_to_all (0 asks, 1 skips, 2 downloads), and only with 0 does the box
// appear.
CourseOutcome IdmDown::down_message_box(QWidget *obj, const QString &url, const QString &subject_id,
                                        const QString &subject_name, const QString &path)
{
    const QString skip_line = QStringLiteral("跳过已下载：") + subject_name;
    const QString repeat_line = QStringLiteral("重复下载：") + subject_name;
    const auto hand_off_course = [&] { return get_mp4_url(url, subject_id, subject_name, path); };

    console::write_line(QStringLiteral("开始爬取：") + subject_name);

    bool recorded = false;
    try {
        recorded = exist_id(subject_id);
    } catch (const RecordError &error) {
        // Without a readable record it is unknown whether the course is a repeat, so nothing is
        // handed off.
        show_information(error.message());
        return CourseOutcome::Failed;
    }

    if (!recorded)
        return hand_off_course();
    if (yes_to_all == 1) {
        console::write_line(skip_line);
        return CourseOutcome::Skipped;
    }
    if (yes_to_all == 2) {
        console::write_line(repeat_line);
        return hand_off_course();
    }

    const auto answer = QMessageBox::warning(
        obj, QStringLiteral("提示"),
        QStringLiteral("课程【") + subject_name
            + QStringLiteral("】已下载。\n    点击【Yes】跳过下载。"),
        QMessageBox::YesToAll | QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll);
    // The box asks about skipping, so Yes skips and No downloads.
    switch (answer) {
    case QMessageBox::YesToAll:
        // Kept in the member, so the next recorded course is skipped at the yes_to_all test
        // without a box.
        yes_to_all = 1;
        console::write_line(skip_line);
        return CourseOutcome::Skipped;
    case QMessageBox::Yes:
        console::write_line(skip_line);
        return CourseOutcome::Skipped;
    case QMessageBox::NoToAll:
        console::write_line(repeat_line);
        yes_to_all = 2;
        return hand_off_course();
    // No lands here: this course is downloaded again, and yes_to_all stays 0, so the next recorded
    // one asks again.
    default:
        console::write_line(repeat_line);
        return hand_off_course();
    }
}
