#pragma once

#include <QStyledItemDelegate>

// Draws the progress column of the job table as the style's own progress bar, with the size
// done and the whole size on it.
class JobProgressDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // Where the bar lies in a cell: as high as one line of its text, in the middle.
    static QRect bar_rect(const QStyleOptionViewItem &option);
};
