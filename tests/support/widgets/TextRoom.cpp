/*
 * Measures, for labels and buttons, the box of the drawn text against the part of the widget that
 * shows. text_place picks the text, its area and its alignment by widget type; text_room lays the
 * text out as one line in the widget's font and clips the area with visible_part.
 * expect_every_text_whole runs this over a window's descendants, and description words each
 * failure.
 */
#include "TextRoom.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <sstream>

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
        // The tags of rich text are not drawn, so the plain text is what gets measured.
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

} // namespace

std::optional<TextRoom> text_room(const QWidget *widget)
{
    const std::optional<TextPlace> place = text_place(widget);
    if (!place)
        return std::nullopt;
    const QFontMetrics metrics = widget->fontMetrics();
    const QRect line = QStyle::alignedRect(
        widget->layoutDirection(), place->alignment,
        QSize(metrics.horizontalAdvance(place->text), metrics.height()), place->contents);
    const QRect ink = metrics.tightBoundingRect(place->text);
    // ink is measured from the baseline, with a negative top above it, so adding the ascent turns
    // it into an offset from the line's top: line top 10, ascent 12 and ink top -9 give 13. The
    // width stays the full advance.
    const QRect text_box(line.left(), line.top() + metrics.ascent() + ink.top(), line.width(),
                         ink.height());
    return TextRoom{place->text, text_box, place->contents & visible_part(widget)};
}

QRect visible_part(const QWidget *widget)
{
    QRect visible = widget->rect();
    for (const QWidget *ancestor = widget->parentWidget(); ancestor;
         ancestor = ancestor->parentWidget()) {
        // The ancestor's origin in the widget's coordinates: for a widget 50 wide at x 80 in a
        // parent 100 wide it is at x -80, which leaves 20 visible.
        visible &= QRect(widget->mapFrom(ancestor, QPoint(0, 0)), ancestor->size());
        if (ancestor->isWindow())
            break;
    }
    return visible;
}

std::string TextRoom::description(const QWidget *widget) const
{
    std::ostringstream said;
    said << text.toStdString() << ": text " << text_box.width() << "x" << text_box.height()
         << " at " << text_box.x() << "," << text_box.y() << ", room " << room.width() << "x"
         << room.height() << " at " << room.x() << "," << room.y() << " (font "
         << QFontInfo(widget->font()).family().toStdString() << ", "
         << QFontInfo(widget->font()).pixelSize() << " px)";
    return said.str();
}

int expect_every_text_whole(const QWidget &window)
{
    int texts = 0;
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        const std::optional<TextRoom> room = text_room(widget);
        // isVisibleTo leaves out what is hidden inside the window, yet does not need the window
        // itself to be shown.
        if (!room || room->text.isEmpty() || !widget->isVisibleTo(&window))
            continue;
        ++texts;
        EXPECT_TRUE(room->whole()) << room->description(widget);
    }
    // Zero tells the caller that no text was checked at all.
    return texts;
}
