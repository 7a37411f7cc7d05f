/*
 * Holds two fixed tables that pair a Chinese name with the GUID that the site's list addresses use
 * for it. Each table is built on the first call of its function and then shared by all callers as
 * a const reference, which stays valid until the program's static objects are destroyed.
 */
#include "SiteIdentifiers.h"

namespace site_identifiers {

const QVector<Grade> &grades()
{
    // Local to the function, so that code running during static initialisation can already use it,
    // and built once even when several threads call first. Name and guid are both QString: a row
    // with the two swapped would still compile.
    static const QVector<Grade> table = {
        {QStringLiteral("一年级"), QStringLiteral("13256AE8-B7BD-426A-810E-5F5D06950F35")},
        {QStringLiteral("二年级"), QStringLiteral("C5D612AD-D92C-4493-A3F5-BABB0B90D221")},
        {QStringLiteral("三年级"), QStringLiteral("AC08F3C3-1B13-4678-B5FE-7160ACBC966B")},
        {QStringLiteral("四年级"), QStringLiteral("60B07466-1B02-473C-B036-849BED840006")},
        {QStringLiteral("五年级"), QStringLiteral("DD67A70E-1651-4349-9801-D740DFC14A85")},
        {QStringLiteral("六年级"), QStringLiteral("5DAD6D47-E8AB-4352-AA4A-679FD5B9850A")},
        {QStringLiteral("七年级"), QStringLiteral("B415BDB9-51D0-494E-A232-CD6DA3CDD627")},
        {QStringLiteral("八年级"), QStringLiteral("BCAD75B3-854D-4C92-932A-1622B36084E4")},
        {QStringLiteral("九年级"), QStringLiteral("2D206BCC-11A3-4E95-887D-0F44DFFD244F")},
    };
    return table;
}

// Works like grades(). The rows' order is what callers see when they go through the table, so a
// new subject's place matters. The GUIDs go into addresses exactly as written here, with their
// capitals and hyphens.
const QVector<Subject> &subjects()
{
    static const QVector<Subject> table = {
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
    return table;
}

} // namespace site_identifiers
