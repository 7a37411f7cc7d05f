// The start button's run: every chosen subject is crawled and each course dispatched.
#include "Quorlen.h"

#include "CompletionLine.h"
#include "Console.h"
#include "IdmDown.h"
#include "SiteAddresses.h"
#include "SiteSettings.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The site's grade identifiers, by grade id "一年级" (0) to "九年级" (8).
const QStringList gid = {
    QStringLiteral("13256AE8-B7BD-426A-810E-5F5D06950F35"),
    QStringLiteral("C5D612AD-D92C-4493-A3F5-BABB0B90D221"),
    QStringLiteral("AC08F3C3-1B13-4678-B5FE-7160ACBC966B"),
    QStringLiteral("60B07466-1B02-473C-B036-849BED840006"),
    QStringLiteral("DD67A70E-1651-4349-9801-D740DFC14A85"),
    QStringLiteral("5DAD6D47-E8AB-4352-AA4A-679FD5B9850A"),
    QStringLiteral("B415BDB9-51D0-494E-A232-CD6DA3CDD627"),
    QStringLiteral("BCAD75B3-854D-4C92-932A-1622B36084E4"),
    QStringLiteral("2D206BCC-11A3-4E95-887D-0F44DFFD244F"),
};

// The site's subject identifiers, by subject name (the check box's text).
const QHash<QString, QString> sid = {
    {QStringLiteral("语文"), QStringLiteral("BCE35979-BF9D-4F44-9797-7D6919D6C697")},
    {QStringLiteral("数学"), QStringLiteral("B5D795F3-54FD-4D94-8853-A7F3260513ED")},
    {QStringLiteral("英语"), QStringLiteral("6B573BCA-F02E-40B9-8BCD-A71456BB15E5")},
    {QStringLiteral("道法"), QStringLiteral("751A786B-A7B2-4856-B359-D73F5009102D")},
    {QStringLiteral("体育"), QStringLiteral("70442D16-6A62-469C-9BBE-8C483AA42551")},
    {QStringLiteral("音乐"), QStringLiteral("8188AE20-916F-4146-B8DA-EA6D026EC4C1")},
    {QStringLiteral("美术"), QStringLiteral("823EB3C0-ECD5-43C7-9B50-5E414F56D6EA")},
    {QStringLiteral("科学"), QStringLiteral("892E3713-B9AE-42B2-BB8D-8392EB50EE2D")},
    {QStringLiteral("信息"), QStringLiteral("CF8CEC02-23C6-4752-869B-E76106B0D6C2")},
    {QStringLiteral("地理"), QStringLiteral("B54DC418-5749-4F6A-A81C-77EE3C599AB8")},
    {QStringLiteral("物理"), QStringLiteral("20A31FF0-3447-49B0-ACDD-CF98C69641E2")},
    {QStringLiteral("生物"), QStringLiteral("257B551F-EB8A-408D-9342-60C881947FE7")},
    {QStringLiteral("化学"), QStringLiteral("83563D39-FEE1-4EF8-9E56-708F8192167A")},
    {QStringLiteral("历史"), QStringLiteral("33CBECC7-4963-4A16-BED5-67CBF71D9415")},
};

} // namespace

void Quorlen::download()
{
    if (idm.isEmpty()) {
        QMessageBox::information(btn_down, QStringLiteral("提示"), QStringLiteral("前先选择IDM下载器。   "));
        return;
    }
    const QList<QAbstractButton *> list_select = select_group->buttons();
    if (list_select.isEmpty()) {
        QMessageBox::information(btn_down, QStringLiteral("提示"),
                                 QStringLiteral("没有课程可下载，请选择。  "));
        return;
    }

    // The dispatcher reports what it foresees; anything else must still not escape the
    // click handler, and the run still ends with its completion line.
    try {
        const RunTally tally = idm_down(list_select, gid, sid);
        // Tells a user who left the window alone whether another run is worth it.
        console::write_line(QStringLiteral("本次爬取：交给下载器 %1 个，跳过已下载 %2 个，失败 %3 个")
                                .arg(tally.handed_off)
                                .arg(tally.skipped)
                                .arg(tally.failed));
    } catch (const std::exception &error) {
        QMessageBox::information(btn_down, QStringLiteral("提示"),
                                 QStringLiteral("爬取中断：%1").arg(QString::fromUtf8(error.what())));
    }
    console::write_line(completion_line());
}

RunTally Quorlen::idm_down(const QList<QAbstractButton *> &list_select, const QStringList &gid,
                           const QHash<QString, QString> &sid)
{
    RunTally tally;
    down = std::make_shared<IdmDown>(download_path, idm, btn_down);
    if (dispatcher_setup)
        dispatcher_setup(*down);

    const QString course_site_base = SiteSettings::current().course_site_base;
    for (QAbstractButton *subject_box : list_select) {
        const QString subject_name = subject_box->text();
        CourseDictionary dict_course;

        QString subject_folder;
        try {
            subject_folder = current_dispatcher()->create_dir(grade_name + '/' + subject_name);
        } catch (const FolderError &error) {
            QMessageBox::information(btn_down, QStringLiteral("提示"), error.message());
            continue;
        }

        const QString first_list_page =
            site_addresses::first_list_page(course_site_base, gid.value(grade_id), sid.value(subject_name));
        current_dispatcher()->get_video_url(dict_course, first_list_page, 1);

        for (const QString &course_id : dict_course.ids()) {
            QCoreApplication::processEvents();
            tally.count(current_dispatcher()->down_message_box(
                btn_down, site_addresses::course_page(course_site_base, course_id), course_id,
                dict_course.title(course_id), subject_folder));
        }
    }
    return tally;
}

std::shared_ptr<IdmDown> Quorlen::current_dispatcher() const
{
    // Each call holds its own reference: a nested run may replace down meanwhile.
    return down;
}
