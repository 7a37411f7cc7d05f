// Qt's own texts in Chinese, installed as the program installs them before any test of this
// program runs. The layout's tests run here too: the window's own texts stay as they are.
#include "ChineseQtTexts.h"
#include "QStringPrinter.h"
#include "RunFixture.h"

#include <QDialogButtonBox>

namespace {

class ChineseQtTexts : public ::testing::Environment {
public:
    void SetUp() override { install_chinese_qt_texts(); }
};
[[maybe_unused]] const auto *const installed =
    ::testing::AddGlobalTestEnvironment(new ChineseQtTexts);

using namespace site_guid;

class ChineseButtonsTest : public RunFixture {
protected:
    ChineseButtonsTest() { site.add_subject(grade3, maths, {{{"M1", "数学 第1课", {}}}}); }
};

TEST_F(ChineseButtonsTest, RepeatQuestionAnswersInChineseWithTheirOwnMeaning)
{
    choose(window.radio_3, {window.cb_sx});
    press_start();
    ASSERT_EQ(standin_calls().size(), 1);

    // The user reads only the buttons' texts: the one that says "No to All" must mean it.
    answerer.set_box_answer(
        [](const ShownBox &box) { return box.button_texts.key(QStringLiteral("全否(&O)")); });
    ConsoleCapture second_run;
    choose(window.radio_3, {window.cb_sx});
    press_start();

    ASSERT_EQ(answerer.boxes().size(), 1);
    const QMap<QMessageBox::StandardButton, QString> expected = {
        {QMessageBox::YesToAll, QStringLiteral("全是(&A)")},
        {QMessageBox::Yes, QStringLiteral("是(&Y)")},
        {QMessageBox::No, QStringLiteral("否(&N)")},
        {QMessageBox::NoToAll, QStringLiteral("全否(&O)")},
    };
    EXPECT_EQ(answerer.boxes()[0].button_texts, expected);
    EXPECT_TRUE(second_run.lines().contains(QStringLiteral("重复下载：数学 第1课")));
    EXPECT_EQ(standin_calls().size(), 2);
}

TEST_F(ChineseButtonsTest, InformationBoxAndFileDialogAnswerInChinese)
{
    window.idm.clear();
    press_start();

    ASSERT_EQ(answerer.boxes().size(), 1);
    EXPECT_EQ(answerer.boxes()[0].button_texts,
              (QMap<QMessageBox::StandardButton, QString>{{QMessageBox::Ok, "确定"}}));

    QStringList dialog_buttons;
    answerer.set_dialog_answer([&](QFileDialog &dialog) {
        for (const QAbstractButton *button : dialog.findChild<QDialogButtonBox *>()->buttons())
            dialog_buttons << button->text();
    });
    window.btn_save->click();
    dialog_buttons.sort();
    EXPECT_EQ(dialog_buttons, QStringList({"取消", "选择(&C)"}));
}

} // namespace
