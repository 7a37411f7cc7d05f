// The window at a display's scaling (the dpi forced by the test's main): the whole window is
// scaled by the display's own factor, and every text has room.
#include "QStringPrinter.h"
#include "Quorlen.h"
#include "RunBackground.h"
#include "TextRoom.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ScaledWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // A window whose runs these tests never start: it needs no course site.
    RunBackground background;
    Quorlen window{SiteSettings(), background};
};

TEST_F(ScaledWindowTest, WindowIsScaledByTheDisplaysOwnFactor)
{
    const double dpi = qEnvironmentVariable("QT_FONT_DPI").toDouble();
    ASSERT_GT(dpi, 0);
    // 125 % and 150 % stay what they are, never rounded to a whole factor.
    EXPECT_DOUBLE_EQ(window.devicePixelRatioF(), dpi / 96);
    // Geometry is in the layout's own pixels, whatever the factor.
    EXPECT_EQ(window.size(), QSize(574, 625));
    EXPECT_EQ(window.cb_yw->geometry(), QRect(31, 41, 47, 16));
    EXPECT_EQ(window.btn_down->geometry(), QRect(440, 310, 71, 31));
}

TEST_F(ScaledWindowTest, EveryLabelAndButtonHasRoomForItsText)
{
#ifdef Q_OS_WIN
    // The offscreen platform matches fonts by Qt's own rules among the fonts Wine finds on
    // the build machine: the grades' YaHei bold becomes a bold made up from WenQuanYi Zen
    // Hei, a pixel wider a character than YaHei's. The window as Windows draws it, through
    // the windows platform, is seen in docs/window-windows-150.png.
    GTEST_SKIP() << "offscreen fonts under Wine are not Windows' fonts";
#endif
    const int texts = expect_every_text_whole(window);
    // The labels, the three buttons, nine grades, fourteen subjects and the status-bar link.
    EXPECT_EQ(texts, 2 + 3 + 9 + 14 + 1);
}

} // namespace
