/*
 * Shows a Worker's rows to Qt's views without copying them: each cell is worked out from
 * worker_.rows() when a view asks for it, through JobProgress for the numbers and the text
 * functions for the words. The model's one piece of state is the count of rows already announced,
 * so the worker's list may be ahead of it. After the worker adds or changes a row, add_row or
 * change_row has to be called for the views to learn of it. The worker is held by reference and
 * must outlive the model.
 */
#include "JobTableModel.h"

#include "JobProgress.h"
#include "JobStateText.h"
#include "Worker.h"

#include <QDir>

JobTableModel::JobTableModel(const Worker &worker, QObject *parent)
    : QAbstractTableModel(parent), worker_(worker), shown_(worker.rows().size())
{
}

int JobTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : shown_;
}

int JobTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : column_count;
}

void JobTableModel::add_row(int row)
{
    // Qt wants the count to change between the begin and end calls, so that views see the old
    // count before and the new one after. Rows must be announced one by one in order: with 3
    // shown, the next call is add_row(3), which makes 4.
    beginInsertRows({}, row, row);
    shown_ = row + 1;
    endInsertRows();
}

void JobTableModel::change_row(int row)
{
    // Cell by cell: a view repaints a changed cell where it shows, and the whole of itself
    // for a change of several.
    for (int column = 0; column < column_count; ++column)
        emit dataChanged(index(row, column), index(row, column));
}

QString JobTableModel::text(int row, int column) const
{
    // Does not check the row; data has already compared it with shown_.
    const Worker::Row &job = worker_.rows()[row];
    const JobProgress progress = JobProgress::of(job);
    switch (column) {
    case Name:
        return job.job.file_name;
    case Progress:
        // A negative size means unknown: then the bytes received stand alone, and the cell stays
        // empty until the first one arrives.
        if (progress.size >= 0)
            return QStringLiteral("%1 / %2").arg(
                byte_size_text(static_cast<double>(progress.received)),
                byte_size_text(static_cast<double>(progress.size)));
        return progress.received > 0 ? byte_size_text(static_cast<double>(progress.received))
                                     : QString();
    case Speed:
        return progress.transferring ? speed_text(static_cast<double>(progress.speed)) : QString();
    case TimeLeft: {
        const std::optional<qint64> left = progress.seconds_left();
        return left ? time_left_text(*left) : QString();
    }
    case State:
        return job_state_text(job);
    }
    return {};
}

QVariant JobTableModel::data(const QModelIndex &index, int role) const
{
    // A row the worker has but add_row has not announced yet stays blank.
    if (!index.isValid() || index.row() >= shown_)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::ToolTipRole: {
        // The whole name, which the column may cut, and where the video goes.
        const DownloadJob &job = worker_.rows()[index.row()].job;
        if (index.column() == Name)
            return QDir::toNativeSeparators(job.target_path());
        return index.column() == State ? text(index.row(), State) : QVariant();
    }
    case percent_role: {
        if (index.column() != Progress)
            return {};
        // An invalid QVariant keeps an unknown percentage apart from a real 0.
        const std::optional<int> percent = JobProgress::of(worker_.rows()[index.row()]).percent();
        return percent ? QVariant(*percent) : QVariant();
    }
    case Qt::TextAlignmentRole:
        return index.column() == Speed || index.column() == TimeLeft
            ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
            : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant JobTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers get nothing, which also takes away the row numbers the base class would
    // give.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name:
        return QStringLiteral("视频");
    case Progress:
        return QStringLiteral("进度");
    case Speed:
        return QStringLiteral("速度");
    case TimeLeft:
        return QStringLiteral("剩余时间");
    case State:
        return QStringLiteral("状态");
    default:
        return {};
    }
}
