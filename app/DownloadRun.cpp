// The start button's run: every chosen subject is crawled and each course dispatched.
#include "Quorlen.h"

#include "CompletionLine.h"
#include "Console.h"
#include "CrawlRun.h"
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
        idm_down(list_select, gid, sid);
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
    // An emptied save folder still means the default one, never the root of the disk.
    down = std::make_shared<IdmDown>(download_path.isEmpty() ? default_save_folder : download_path,
                                     idm, btn_down);
    down->set_progress_view([this](const RunProgress &progress) { show_run_progress(progress); });
    if (dispatcher_setup)
        dispatcher_setup(*down);

    QStringList subject_names;
    for (QAbstractButton *subject_box : list_select)
        subject_names << subject_box->text();
    // The grade is read afresh at each subject's start: a grade chosen at one of the run's
    // event points applies to the subjects started afterwards.
    const auto start_subject = [this, &gid, &sid](const QString &subject_name) {
        return SubjectStart{grade_name, gid.value(grade_id), subject_name, sid.value(subject_name)};
    };
    // Each call holds its own reference: a nested run may replace down meanwhile, and the
    // interrupted run goes on with the dispatcher now in down.
    const auto current_dispatcher = [this]() -> std::shared_ptr<CourseDispatcher> { return down; };
    CrawlRun run(subject_names, start_subject, current_dispatcher,
                 SiteSettings::current().course_site_base);
    return run.run();
}
