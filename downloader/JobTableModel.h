#pragma once

#include <QAbstractTableModel>

class Worker;

// The worker's jobs as the window's table shows them, one row each: the video's name, how
// far it got (drawn as a bar), its speed, the time it still takes, and its state. A row the
// worker changes is told to the views alone, so that a change costs the same for any number
// of rows.
class JobTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Progress, Speed, TimeLeft, State, column_count };
    // Of the Progress column: per cent done (an int), or nothing while the size is unknown.
    static constexpr int percent_role = Qt::UserRole;

    explicit JobTableModel(const Worker &worker, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The worker added the row (always after the ones shown), or changed it.
    void add_row(int row);
    void change_row(int row);

private:
    QString text(int row, int column) const;

    const Worker &worker_;
    // The rows the views know of: the worker's rows grow before the views are told.
    int shown_ = 0;
};
