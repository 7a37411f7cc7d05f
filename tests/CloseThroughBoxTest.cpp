// The window manager's close request on a real X display (Xvfb, the xcb platform), sent as a
// window manager sends it, while one of the run's boxes is open: Qt alone would drop it.
#include "CourseDispatcher.h"
#include "Quorlen.h"
#include "RunFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QMessageBox>
#include <QRadioButton>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
}

// What a window manager sends when the user clicks a window's close box: a WM_PROTOCOLS
// client message naming WM_DELETE_WINDOW, through the X server, from a connection of its own.
void send_close_request(WId window)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window);
    event.type = atom(connection, "WM_PROTOCOLS");
    event.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
    xcb_disconnect(connection);
}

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
    CloseThroughBoxTest()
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
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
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

    send_close_request(window.internalWinId());
    EXPECT_TRUE(wait_for([this] { return !window.isVisible() && !window.run_under_way(); }));

    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(standin_calls().isEmpty());
    EXPECT_EQ(record(), recorded);
    EXPECT_EQ(console.lines().filter("爬取完成").size(), 1);
    EXPECT_TRUE(console.lines().filter("重复下载").isEmpty());
}

} // namespace
