// The start button's run: every chosen subject is crawled and each course dispatched.
#include "Quorlen.h"

#include "CompletionLine.h"
#include "Console.h"
#include "IdmDown.h"
#include "SiteAddresses.h"
#include "SiteIdentifiers.h"
#include "SiteSettings.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>

namespace {

// gid: the site's grade identifiers, by grade id "一年级" (0) to "九年级" (8).
QStringList grade_table()
{
    QStringList gid;
    for (const site_identifiers::Grade &grade : site_identifiers::grades())
        gid << grade.guid;
    return gid;
}

// sid: the site's subject identifiers, by subject name (the check box's text).
QHash<QString, QString> subject_table()
{
    QHash<QString, QString> sid;
    for (const site_identifiers::Subject &subject : site_identifiers::subjects())
        sid.insert(subject.name, subject.guid);
    return sid;
}

} // namespace

void Quorlen::download()
{
    // Both refusal texts end in blanks, which belong to them: they keep the short text clear
    // of the box's right edge.
    if (idm.isEmpty()) {
        QMessageBox::information(btn_down, QStringLiteral("提示"),
                                 QStringLiteral("前先选择IDM下载器。   "));
        return;
    }
    const QList<QAbstractButton *> list_select = select_group->buttons();
    if (list_select.isEmpty()) {
        QMessageBox::information(btn_down, QStringLiteral("提示"),
                                 QStringLiteral("没有课程可下载，请选择。  "));
        return;
    }
    // A build made without the course site's address leaves it to the user's quorlen.ini.
    if (!SiteSettings::current().names_a_site()) {
        QMessageBox::information(
            btn_down, QStringLiteral("提示"),
            QStringLiteral("还没有设置课程网站的网址，Quorlen 不知道去哪里下载。\n"
                           "请用记事本打开 %1，在“course_site_base=”和“video_service_base=”"
                           "后面填上学校给的网址，保存后重新打开 Quorlen。")
                .arg(QDir::toNativeSeparators(
                    SiteSettings::ini_path(QCoreApplication::applicationDirPath()))));
        return;
    }

    // The dispatcher reports what it foresees; anything else must still not escape the
    // click handler, and the run still ends with its completion line.
    try {
        static const QStringList gid = grade_table();
        static const QHash<QString, QString> sid = subject_table();
        const RunTally tally = idm_down(list_select, gid, sid);
        // Tells a user who left the window alone whether another run is worth it.
        console::write_line(
            QStringLiteral("本次爬取：交给下载器 %1 个，跳过已下载 %2 个，失败 %3 个")
                .arg(tally.handed_off)
                .arg(tally.skipped)
                .arg(tally.failed));
    } catch (const std::exception &error) {
        QMessageBox::information(
            btn_down, QStringLiteral("提示"),
            QStringLiteral("爬取中断：%1").arg(QString::fromUtf8(error.what())));
    }
    console::write_line(completion_line());
}

RunTally Quorlen::idm_down(const QList<QAbstractButton *> &list_select, const QStringList &gid,
                           const QHash<QString, QString> &sid)
{
    RunTally tally;
    // An emptied save folder still means the default one, never the root of the disk.
    down = std::make_shared<IdmDown>(download_path.isEmpty() ? default_save_folder : download_path,
                                     idm, btn_down);
    if (dispatcher_setup)
        dispatcher_setup(*down);

    const QString course_site_base = SiteSettings::current().course_site_base;
    for (QAbstractButton *subject_box : list_select) {
        // A closed window, or a failure every further course would meet, ends the run, also
        // the run that a nested one interrupted.
        if (current_dispatcher()->run_must_end())
            break;
        const QString subject_name = subject_box->text();
        CourseDictionary dict_course;

        QString subject_folder;
        try {
            subject_folder = current_dispatcher()->create_dir(grade_name + '/' + subject_name);
        } catch (const FolderError &error) {
            QMessageBox::information(btn_down, QStringLiteral("提示"), error.message());
            continue;
        }

        const QString first_list_page = site_addresses::first_list_page(
            course_site_base, gid.value(grade_id), sid.value(subject_name));
        current_dispatcher()->get_video_url(dict_course, first_list_page, 1);

        for (const QString &course_id : dict_course.ids()) {
            if (!current_dispatcher()->run_window_events())
                return tally;
            const CourseOutcome outcome = current_dispatcher()->down_message_box(
                btn_down, site_addresses::course_page(course_site_base, course_id), course_id,
                dict_course.title(course_id), subject_folder);
            tally.count(outcome);
            if (current_dispatcher()->run_must_end())
                return tally;
        }
    }
    return tally;
}

std::shared_ptr<IdmDown> Quorlen::current_dispatcher() const
{
    // Each call holds its own reference: a nested run may replace down meanwhile.
    return down;
}
