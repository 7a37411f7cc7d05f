// Grade and subject choice through real clicks on the shown window.
#include "ModalAnswerer.h"
#include "QStringPrinter.h"
#include "Quorlen.h"
#include "RunBackground.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The position of each name is its subject id, from 0 for 语文 to 13 for 化学: expect_boxes_consistent
// compares it with the id the button groups give. disabled() reports in this order too, so the
// expected lists below have to keep it.
const QStringList subject_names = {
    QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("英语"), QStringLiteral("道法"),
    QStringLiteral("科学"), QStringLiteral("体育"), QStringLiteral("音乐"), QStringLiteral("美术"),
    QStringLiteral("信息"), QStringLiteral("历史"), QStringLiteral("地理"), QStringLiteral("生物"),
    QStringLiteral("物理"), QStringLiteral("化学")};

class SelectionTest : public ::testing::Test {
protected:
    // Fills the map while every box is still in cb_group. A tick moves a box to select_group, so
    // the same loop run later would miss the chosen ones.
    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        for (QAbstractButton *box : window.cb_group->buttons())
            boxes.insert(box->text(), box);
    }

    // Clicks where a user would: on the indicator, since a check box or radio button
    // takes clicks only on its indicator and its text.
    static void click(QAbstractButton *button)
    {
        // The point is in the button's own coordinates, 8 pixels from its left edge and halfway
        // down: a box 16 high is clicked at (8, 8).
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }
    // The id must be one the group knows, here 0 to 8; button() gives null for others, and click
    // would dereference it.
    void choose_grade(int grade_id) { click(window.btn_group->button(grade_id)); }
    // A toggle: a second call for the same subject unticks it. The text must match a box exactly,
    // or the lookup gives null.
    void tick(const QString &subject) { click(boxes.value(subject)); }

    // Names come in the order of select_group, which is the order the boxes joined it, so
    // comparing the list also checks the order of ticking.
    QStringList chosen() const
    {
        QStringList names;
        for (const QAbstractButton *box : window.select_group->buttons())
            names << box->text();
        return names;
    }
    // Walks the fixed list of names and not a group, so the result has the same order however the
    // boxes have moved.
    QStringList disabled() const
    {
        QStringList names;
        for (const QString &name : subject_names)
            if (!boxes.value(name)->isEnabled())
                names << name;
        return names;
    }

    // Every box is in exactly one group under its subject id, ticked exactly when chosen.
    void expect_boxes_consistent() const
    {
        for (int subject_id = 0; subject_id < subject_names.size(); ++subject_id) {
            const QString &name = subject_names[subject_id];
            SCOPED_TRACE(name.toStdString());
            QAbstractButton *box = boxes.value(name);
            const bool is_chosen = window.select_group->buttons().contains(box);
            // Two booleans that differ mean exactly one group holds the box; being in both or in
            // neither fails.
            EXPECT_NE(is_chosen, window.cb_group->buttons().contains(box));
            EXPECT_EQ((is_chosen ? window.select_group : window.cb_group)->id(box), subject_id);
            EXPECT_EQ(box->isChecked(), is_chosen);
        }
    }

    ModalAnswerer answerer;
    // A window whose runs these tests never start: it needs no course site.
    RunBackground background;
    // Declared after background, which it is given, so that background is built before the window
    // and destroyed after it.
    Quorlen window{SiteSettings(), background};
    // Pointers only; the window's boxes stay findable by text when they change group.
    QHash<QString, QAbstractButton *> boxes;
};

// Visited in an order that both widens and narrows the offer, so that every subject is
// re-enabled by some grade after another disabled it.
TEST_F(SelectionTest, EachGradeDisablesTheSubjectsItDoesNotTeach)
{
    struct Grade {
        int id;
        QString name;
        QStringList disabled;
    };
    const QStringList primary_lower = {QStringLiteral("信息"), QStringLiteral("历史"),
                                       QStringLiteral("地理"), QStringLiteral("生物"),
                                       QStringLiteral("物理"), QStringLiteral("化学")};
    // Drops 信息, the first entry: the upper primary grades teach it but not the other five.
    const QStringList primary_upper = primary_lower.mid(1);
    // 九年级 comes again at the end because only then have 物理 and 化学 been disabled by earlier grades;
    // the first visit alone could not show that they come back.
    const Grade grades[] = {
        {8, QStringLiteral("九年级"), {QStringLiteral("科学")}},
        {0, QStringLiteral("一年级"), primary_lower},
        {6,
         QStringLiteral("七年级"),
         {QStringLiteral("科学"), QStringLiteral("物理"), QStringLiteral("化学")}},
        {2, QStringLiteral("三年级"), primary_upper},
        {7, QStringLiteral("八年级"), {QStringLiteral("科学"), QStringLiteral("化学")}},
        {1, QStringLiteral("二年级"), primary_lower},
        {3, QStringLiteral("四年级"), primary_upper},
        {4, QStringLiteral("五年级"), primary_upper},
        {5, QStringLiteral("六年级"), primary_upper},
        {8, QStringLiteral("九年级"), {QStringLiteral("科学")}},
    };
    for (const Grade &grade : grades) {
        SCOPED_TRACE(grade.name.toStdString());
        choose_grade(grade.id);
        EXPECT_EQ(window.grade_id, grade.id);
        EXPECT_EQ(window.grade_name, grade.name);
        EXPECT_EQ(disabled(), grade.disabled);
    }
    EXPECT_TRUE(answerer.boxes().isEmpty());
}

TEST_F(SelectionTest, GradeRadiosAcrossBothBoxesFormOneExclusiveGroup)
{
    choose_grade(2);
    choose_grade(6);
    EXPECT_FALSE(window.radio_3->isChecked());
    EXPECT_TRUE(window.radio_7->isChecked());

    // A click on the radio that is already checked must leave it checked and the grade as it was.
    choose_grade(6);
    EXPECT_TRUE(window.radio_7->isChecked());
    EXPECT_EQ(window.grade_id, 6);
    EXPECT_EQ(window.grade_name, QStringLiteral("七年级"));
}

TEST_F(SelectionTest, ChosenSubjectsKeepTheOrderOfTicking)
{
    choose_grade(2);
    tick(QStringLiteral("数学"));
    tick(QStringLiteral("语文"));
    EXPECT_EQ(chosen(), (QStringList{QStringLiteral("数学"), QStringLiteral("语文")}));
    expect_boxes_consistent();

    // Unticking takes 数学 out of the chosen list but leaves it enabled; the next tick puts it
    // behind 语文, not back in its first place.
    tick(QStringLiteral("数学"));
    EXPECT_EQ(chosen(), QStringList{QStringLiteral("语文")});
    EXPECT_TRUE(boxes.value(QStringLiteral("数学"))->isEnabled());
    expect_boxes_consistent();

    tick(QStringLiteral("数学"));
    EXPECT_EQ(chosen(), (QStringList{QStringLiteral("语文"), QStringLiteral("数学")}));
    expect_boxes_consistent();
    EXPECT_TRUE(answerer.boxes().isEmpty());
}

TEST_F(SelectionTest, GradeClickReturnsEveryChosenSubject)
{
    struct Case {
        const char *what;
        int first_grade;
        QStringList ticked;
        int second_grade;
    };
    // In the first case 物理 is chosen under grade 8 and not taught in grade 6, so a box has to be
    // returned and disabled by the same click.
    const Case cases[] = {
        {"another grade",
         8,
         {QStringLiteral("物理"), QStringLiteral("语文"), QStringLiteral("英语")},
         6},
        {"the same grade", 2, {QStringLiteral("信息"), QStringLiteral("数学")}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        choose_grade(c.first_grade);
        for (const QString &subject : c.ticked)
            tick(subject);
        // Stops here if the ticks did not take, since the list would then be empty later without
        // the grade click having done anything.
        ASSERT_EQ(chosen(), c.ticked);
        const QStringList disabled_before = disabled();

        choose_grade(c.second_grade);

        EXPECT_TRUE(chosen().isEmpty());
        expect_boxes_consistent();
        EXPECT_TRUE(window.btn_group->button(c.second_grade)->isChecked());
        if (c.first_grade == c.second_grade) {
            EXPECT_EQ(disabled(), disabled_before);
        }
    }
}

TEST_F(SelectionTest, TickBeforeAnyGradeIsRefused)
{
    QAbstractButton *box = boxes.value(QStringLiteral("英语"));
    // Starts as true so that the check below fails if the message box never appears and the answer
    // is never called.
    bool ticked_while_shown = true;
    // Runs while the message is up, so it catches a box that is unticked only after the user has
    // closed the message.
    answerer.set_box_answer([&](const ShownBox &) {
        ticked_while_shown = box->isChecked();
        return QMessageBox::Ok;
    });

    click(box);

    ASSERT_EQ(answerer.boxes().size(), 1);
    const ShownBox &shown = answerer.boxes().first();
    EXPECT_EQ(shown.text, QStringLiteral("选择学科前，请先选择年级。"));
    EXPECT_EQ(shown.title, QStringLiteral("提示"));
    EXPECT_EQ(shown.parent, window.btn_down);
    EXPECT_EQ(shown.icon, QMessageBox::Information);
    EXPECT_FALSE(ticked_while_shown);
    EXPECT_TRUE(chosen().isEmpty());
    expect_boxes_consistent();
    // Still -1, the value before any grade is chosen: the refused tick must not pick a grade.
    EXPECT_EQ(window.grade_id, -1);
    EXPECT_TRUE(window.grade_name.isEmpty());
    EXPECT_TRUE(disabled().isEmpty());
}

// A ticked and unticked box returns to the end of cb_group; the grade rule must still
// find each box under its subject id, not by its place in the group.
TEST_F(SelectionTest, GradeRuleFindsSubjectsMovedBetweenGroups)
{
    // After these clicks 历史 (id 9) and 物理 (id 12) stand at places 12 and 13 of cb_group. Grade 6
    // disables ids 4, 12 and 13; taken as places, the last two would hit 历史 and 物理 and leave 化学
    // enabled.
    choose_grade(8);
    tick(QStringLiteral("历史"));
    tick(QStringLiteral("物理"));
    tick(QStringLiteral("历史"));
    tick(QStringLiteral("物理"));
    choose_grade(6);

    EXPECT_EQ(
        disabled(),
        (QStringList{QStringLiteral("科学"), QStringLiteral("物理"), QStringLiteral("化学")}));
    expect_boxes_consistent();
}

// The click on a disabled box has no effect at all: no tick, and no message either, unlike a tick
// before any grade.
TEST_F(SelectionTest, DisabledSubjectCannotBeTickedUntilAGradeOffersIt)
{
    choose_grade(0);
    tick(QStringLiteral("物理"));
    EXPECT_FALSE(boxes.value(QStringLiteral("物理"))->isChecked());
    EXPECT_TRUE(chosen().isEmpty());

    choose_grade(8);
    tick(QStringLiteral("物理"));
    EXPECT_EQ(chosen(), QStringList{QStringLiteral("物理")});
    EXPECT_TRUE(answerer.boxes().isEmpty());
}

} // namespace
