// Every grade and subject the window offers reaches the course site with the site's own
// identifiers: the run looks them up by the texts of the radio buttons and check boxes,
// and a text without its identifier would ask for an empty list without a word.
#include "QStringPrinter.h"
#include "RunFixture.h"

#include <QHash>

using site_double::CourseSite;

namespace {

// The course site's identifiers, by the texts a user reads in the window.
const QHash<QString, QString> grade_ids = {
    {"一年级", "13256AE8-B7BD-426A-810E-5F5D06950F35"},
    {"二年级", "C5D612AD-D92C-4493-A3F5-BABB0B90D221"},
    {"三年级", "AC08F3C3-1B13-4678-B5FE-7160ACBC966B"},
    {"四年级", "60B07466-1B02-473C-B036-849BED840006"},
    {"五年级", "DD67A70E-1651-4349-9801-D740DFC14A85"},
    {"六年级", "5DAD6D47-E8AB-4352-AA4A-679FD5B9850A"},
    {"七年级", "B415BDB9-51D0-494E-A232-CD6DA3CDD627"},
    {"八年级", "BCAD75B3-854D-4C92-932A-1622B36084E4"},
    {"九年级", "2D206BCC-11A3-4E95-887D-0F44DFFD244F"},
};
const QHash<QString, QString> subject_ids = {
    {"语文", "BCE35979-BF9D-4F44-9797-7D6919D6C697"},
    {"数学", "B5D795F3-54FD-4D94-8853-A7F3260513ED"},
    {"英语", "6B573BCA-F02E-40B9-8BCD-A71456BB15E5"},
    {"道法", "751A786B-A7B2-4856-B359-D73F5009102D"},
    {"体育", "70442D16-6A62-469C-9BBE-8C483AA42551"},
    {"音乐", "8188AE20-916F-4146-B8DA-EA6D026EC4C1"},
    {"美术", "823EB3C0-ECD5-43C7-9B50-5E414F56D6EA"},
    {"科学", "892E3713-B9AE-42B2-BB8D-8392EB50EE2D"},
    {"信息", "CF8CEC02-23C6-4752-869B-E76106B0D6C2"},
    {"地理", "B54DC418-5749-4F6A-A81C-77EE3C599AB8"},
    {"物理", "20A31FF0-3447-49B0-ACDD-CF98C69641E2"},
    {"生物", "257B551F-EB8A-408D-9342-60C881947FE7"},
    {"化学", "83563D39-FEE1-4EF8-9E56-708F8192167A"},
    {"历史", "33CBECC7-4963-4A16-BED5-67CBF71D9415"},
};
// The subjects a grade does not teach.
const QHash<QString, QStringList> not_taught = {
    {"一年级", {"信息", "历史", "地理", "生物", "物理", "化学"}},
    {"二年级", {"信息", "历史", "地理", "生物", "物理", "化学"}},
    {"三年级", {"历史", "地理", "生物", "物理", "化学"}},
    {"四年级", {"历史", "地理", "生物", "物理", "化学"}},
    {"五年级", {"历史", "地理", "生物", "物理", "化学"}},
    {"六年级", {"历史", "地理", "生物", "物理", "化学"}},
    {"七年级", {"科学", "物理", "化学"}},
    {"八年级", {"科学", "化学"}},
    {"九年级", {"科学"}},
};

class SiteIdentifiersTest : public RunFixture {};

// All 9 x 14 pairs of the window's own texts: each pair a grade offers is asked for with
// its grade's and its subject's identifier; the others cannot be chosen, so never asked.
TEST_F(SiteIdentifiersTest, EveryGradeAndSubjectOfTheWindowFindsItsIdentifier)
{
    const QList<QAbstractButton *> grades = window.btn_group->buttons();
    const QList<QAbstractButton *> subjects = window.cb_group->buttons();
    ASSERT_EQ(grades.size(), 9);
    ASSERT_EQ(subjects.size(), 14);

    int pairs_asked = 0;
    for (QAbstractButton *grade : grades) {
        const QString grade_name = grade->text();
        SCOPED_TRACE(grade_name.toStdString());
        ASSERT_TRUE(grade_ids.contains(grade_name));
        grade->click();

        QStringList expected;
        for (QAbstractButton *subject : subjects) {
            const QString subject_name = subject->text();
            ASSERT_TRUE(subject_ids.contains(subject_name)) << subject_name.toStdString();
            const bool offered = !not_taught.value(grade_name).contains(subject_name);
            EXPECT_EQ(subject->isEnabled(), offered) << subject_name.toStdString();
            subject->click();
            EXPECT_EQ(window.select_group->buttons().contains(subject), offered)
                << subject_name.toStdString();
            if (offered)
                expected << CourseSite::list_page_target(grade_ids.value(grade_name),
                                                         subject_ids.value(subject_name));
        }

        site.clear_requests();
        window.btn_down->click();
        EXPECT_EQ(site.requested_targets(), expected);
        pairs_asked += expected.size();
    }
    // 8 subjects in grades one and two, 9 in three to six, then 11, 12 and 13.
    EXPECT_EQ(pairs_asked, 88);
}

} // namespace
