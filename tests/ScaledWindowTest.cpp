// The window at a display's scaling (the dpi forced by the test's main): the whole window is
// scaled by the display's own factor, and every text has room.
#include "QStringPrinter.h"
#include "Quorlen.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Where a widget draws its text, and which text, in the widget's own coordinates.
struct TextPlace {
    QString text;
    QRect contents;
    Qt::Alignment alignment;
};

std::optional<TextPlace> text_place(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        QString text = label->text();
        if (Qt::mightBeRichText(text)) {
            QTextDocument document;
            document.setHtml(text);
            text = document.toPlainText();
        }
        return TextPlace{text, label->contentsRect(), label->alignment()};
    }
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    if (!button)
        return std::nullopt;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QStyle::SubElement contents = qobject_cast<const QCheckBox *>(button)
        ? QStyle::SE_CheckBoxContents
        : qobject_cast<const QRadioButton *>(button) ? QStyle::SE_RadioButtonContents
                                                     : QStyle::SE_PushButtonContents;
    const Qt::Alignment alignment = qobject_cast<const QPushButton *>(button)
        ? Qt::AlignCenter
        : Qt::AlignLeft | Qt::AlignVCenter;
    return TextPlace{button->text(), button->style()->subElementRect(contents, &option, button),
                     alignment};
}

// The part of the widget that its parents leave visible, in its own coordinates.
QRect visible_part(const QWidget *widget)
{
    QRect visible = widget->rect();
    for (const QWidget *ancestor = widget->parentWidget(); ancestor;
         ancestor = ancestor->parentWidget()) {
        visible &= QRect(widget->mapFrom(ancestor, QPoint(0, 0)), ancestor->size());
        if (ancestor->isWindow())
            break;
    }
    return visible;
}

class ScaledWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // A window whose runs these tests never start: it needs no course site.
    Quorlen window{SiteSettings()};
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
    int texts = 0;
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        const std::optional<TextPlace> place = text_place(widget);
        if (!place || place->text.isEmpty() || !widget->isVisibleTo(&window))
            continue;
        ++texts;
        // The text's line, placed as the widget places it; of its height, what the glyphs
        // cover must show.
        const QFontMetrics metrics = widget->fontMetrics();
        const QRect line = QStyle::alignedRect(
            widget->layoutDirection(), place->alignment,
            QSize(metrics.horizontalAdvance(place->text), metrics.height()), place->contents);
        const QRect ink = metrics.tightBoundingRect(place->text);
        const QRect text_box(line.left(), line.top() + metrics.ascent() + ink.top(), line.width(),
                             ink.height());
        const QRect room = place->contents & visible_part(widget);
        EXPECT_TRUE(room.contains(text_box))
            << place->text.toStdString() << ": text " << text_box.width() << "x"
            << text_box.height() << " at " << text_box.x() << "," << text_box.y() << ", room "
            << room.width() << "x" << room.height() << " at " << room.x() << "," << room.y()
            << " (font " << QFontInfo(widget->font()).family().toStdString() << ", "
            << QFontInfo(widget->font()).pixelSize() << " px)";
    }
    // The labels, the three buttons, nine grades, fourteen subjects and the status-bar link.
    EXPECT_EQ(texts, 2 + 3 + 9 + 14 + 1);
}

} // namespace
