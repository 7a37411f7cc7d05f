// The close box's request, sent as the window system sends it (on a real X display, Xvfb with
// the xcb platform, the window manager's; on Windows the system's), while one of the run's
// boxes is open: Qt alone would drop it.
#include "CourseDispatcher.h"
#include "Quorlen.h"
#include "RunFixture.h"
#include "UserInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QMessageBox>
#include <QRadioButton>

namespace {

// Runs the events until done, or fails after a generous time.
bool wait_for(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

class CloseThroughBoxTest : public CrawlFixture {
protected:
    CloseThroughBoxTest() : window(site_settings(), background)
    {
        window.idm = idm_standin();
        window.download_path = save_folder();
        window.dispatcher_setup = [](CourseDispatcher &dispatcher) { speed_up(dispatcher); };
        site.add_subject(site_guid::grade3, site_guid::maths,
                         {{{"M1", "数学 第1课", {}}, {"M2", "数学 第2课", {}}}});
    }

    Quorlen window;
};

TEST_F(CloseThroughBoxTest, ClosesTheWindowAndEndsTheRunWhileTheRepeatQuestionIsOpen)
{
    // Only a real window system sends its own close request (xcb, or windows).
    ASSERT_NE(QGuiApplication::platformName(), "offscreen");
    const QByteArray recorded = "数学 第1课M1\n";
    {
        QFile record(save_folder() + "/ydown.txt");
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        record.write(recorded);
    }
    window.show();
    ASSERT_TRUE(wait_for([this] { return window.isVisible() && window.internalWinId(); }));
    window.radio_3->click();
    window.cb_sx->click();
    window.btn_down->click();

    // The first course is recorded: the repeat question opens, modal to the window.
    ASSERT_TRUE(wait_for([] { return QApplication::activeModalWidget() != nullptr; }));
    auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->text().startsWith("课程【数学 第1课】已下载。"));

    platform_user_input()->close_request (&window)();
    EXPECT_TRUE(wait_for([this] { return !window.isVisible() && !window.run_under_way(); }));

    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(standin_calls().isEmpty());
    EXPECT_EQ(record(), recorded);
    EXPECT_EQ(console.lines().filter("爬取完成").size(), 1);
    EXPECT_TRUE(console.lines().filter("重复下载").isEmpty());
}

} // namespace
