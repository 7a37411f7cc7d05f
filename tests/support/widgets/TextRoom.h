#pragma once

#include <QRect>
#include <QString>

#include <optional>
#include <string>

class QWidget;

// Where a label or a button draws its text and how much of the widget shows, in the widget's
// own coordinates: the text is whole when the room holds the box of its glyphs.
struct TextRoom {
    QString text;
    // The text's line, placed as the widget places it; of its height, what the glyphs cover.
    QRect text_box;
    // The widget's contents, as far as its parents leave them visible.
    QRect room;

    bool whole() const { return room.contains(text_box); }
    // What a failure says: the text, its box, the room and the font.
    std::string description(const QWidget *widget) const;
};

// Nothing for a widget that is neither a label nor a button.
std::optional<TextRoom> text_room(const QWidget *widget);

// The part of the widget that its parents leave visible, in its own coordinates.
QRect visible_part(const QWidget *widget);

// Fails the running test for each label or button shown in window whose text is not whole;
// returns how many texts it looked at.
int expect_every_text_whole(const QWidget &window);
