#pragma once

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>

class Worker;

// The worker's window: one row per job with its name and state, the queue files set aside,
// the totals, and what the user can do: retry one or all failed jobs, open a job's folder,
// close once the queue is done.
class DownloaderWindow : public QWidget {
    Q_OBJECT
public:
    explicit DownloaderWindow(Worker &worker, QWidget *parent = nullptr);

private:
    void add_row(int row);
    void show_row(int row);
    void show_totals();
    void update_buttons();
    void retry_selected();
    void show_set_aside(const QString &note);
    void open_folder();
    int selected_row() const;

    Worker &worker_;
    QTableWidget *table_;
    QLabel *totals_;
    QLabel *summary_;
    QLabel *set_aside_;
    QPushButton *retry_;
    QPushButton *retry_all_;
    QPushButton *open_folder_;
};
