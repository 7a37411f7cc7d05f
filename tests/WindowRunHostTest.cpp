/*
 * Drives WindowRunHost through the RunHost interface, first with a notice and then with the repeat
 * question, once for each of its four buttons. Both calls report through a callback, so the test
 * runs the event loop until the callback has come. ModalAnswerer answers the questions and keeps a
 * record of the boxes, which is compared at the end.
 */
#include "WindowRunHost.h"
#include "ModalAnswerer.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>

#include <optional>

namespace {

// The window's face of a run: its boxes, as the user sees them, parented to the start button.
TEST(WindowRunHostTest, InformsAndAsksWithBoxesOnTheStartButton)
{
    QPushButton btn_down;
    WindowRunHost window_host(&btn_down);
    RunHost &host = window_host;
    ModalAnswerer answerer;

    bool read = false;
    host.inform("抱歉没找到课程链接。", [&read] { read = true; });
    while (!read)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const struct {
        QMessageBox::StandardButton button;
        RepeatAnswer answer;
    } answers[] = {
        {QMessageBox::YesToAll, RepeatAnswer::SkipAll},
        {QMessageBox::Yes, RepeatAnswer::Skip},
        {QMessageBox::No, RepeatAnswer::Download},
        {QMessageBox::NoToAll, RepeatAnswer::DownloadAll},
    };
    for (const auto &a : answers) {
        // The answer must be in place before the question is asked; each round replaces the one
        // before.
        answerer.set_box_answer([&a](const ShownBox &) { return a.button; });
        std::optional<RepeatAnswer> answer;
        host.ask_repeat("课程【一】已下载。\n    点击【Yes】跳过下载。",
                        [&answer](RepeatAnswer given) { answer = given; });
        while (!answer)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        EXPECT_EQ(answer, a.answer);
    }

    // One notice and four questions make 5; the size must hold before boxes 0 and 1 are read.
    ASSERT_EQ(answerer.boxes().size(), 1 + static_cast<int>(std::size(answers)));
    const ShownBox &information = answerer.boxes()[0];
    EXPECT_EQ(information.title, "提示");
    EXPECT_EQ(information.text, "抱歉没找到课程链接。");
    EXPECT_EQ(information.icon, QMessageBox::Information);
    EXPECT_EQ(information.parent, &btn_down);
    // Wording, icon and buttons are checked on the first of the four questions.
    const ShownBox &question = answerer.boxes()[1];
    EXPECT_EQ(question.title, "提示");
    EXPECT_EQ(question.text, "课程【一】已下载。\n    点击【Yes】跳过下载。");
    EXPECT_EQ(question.icon, QMessageBox::Warning);
    EXPECT_EQ(question.buttons,
              QMessageBox::YesToAll | QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll);
    EXPECT_EQ(question.parent, &btn_down);
}

} // namespace
