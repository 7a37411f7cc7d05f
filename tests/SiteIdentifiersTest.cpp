// Every grade and subject the window offers reaches the course site with the site's own
// identifiers: the run looks them up by the texts of the radio buttons and check boxes,
// and a text without its identifier would ask for an empty list without a word.
#include "QStringPrinter.h"
#include "RunFixture.h"

#include <QHash>

using site_double::CourseSite;
using site_guid::grade_ids;
using site_guid::subject_ids;

namespace {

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
        press_start();
        EXPECT_EQ(site.requested_targets(), expected);
        pairs_asked += expected.size();
    }
    // 8 subjects in grades one and two, 9 in three to six, then 11, 12 and 13.
    EXPECT_EQ(pairs_asked, 88);
}

} // namespace
