/*
 * Paints a table cell as a progress bar with the cell's text on it. The style first draws the cell
 * without text, then the bar over it, so selection colours stay visible around the bar.
 */
#include "JobProgressDelegate.h"

#include "JobTableModel.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

#include <algorithm>

QRect JobProgressDelegate::bar_rect(const QStyleOptionViewItem &option)
{
    // With a font 16 pixels high the margin is 4: a row of 40 gets a bar of 24, a row of 24 one of
    // 16.
    const int margin = option.fontMetrics.height() / 4;
    const int height =
        std::min(option.rect.height() - 2 * margin, option.fontMetrics.height() + 2 * margin);
    QRect bar(0, 0, option.rect.width() - 2 * margin, height);
    bar.moveCenter(option.rect.center());
    return bar;
}

void JobProgressDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    // The row's selection and background, without its text.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // Kept for the bar before it is cleared from the cell, or it would be drawn twice.
    const QString text = cell.text;
    cell.text.clear();
    QStyle *style = cell.widget ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    // Nothing known of it yet: no bar.
    const QVariant percent = index.data(JobTableModel::percent_role);
    if (!percent.isValid() && text.isEmpty())
        return;

    QStyleOptionProgressBar bar;
    bar.state = option.state | QStyle::State_Horizontal;
    bar.palette = option.palette;
    bar.direction = option.direction;
    bar.rect = bar_rect(option);
    bar.fontMetrics = option.fontMetrics;
    bar.minimum = 0;
    bar.maximum = 100;
    // An invalid per cent becomes 0, leaving an empty bar with its text.
    bar.progress = percent.toInt();
    bar.text = text;
    bar.textVisible = true;
    bar.textAlignment = Qt::AlignCenter;
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, cell.widget);
}
