#pragma once

#include "DownloadTotals.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QWidget>

#include <memory>

class JobTableModel;
class TaskbarProgress;
class Worker;

// The worker's window, as a download manager shows its downloads: one row per job with its
// name, a bar with the size done and the whole size, its speed, the time it still takes and
// its state; what the downloader's settings file holds that was not used; the queue files set
// aside; the whole queue's bar, speed, time left and how many videos are in each state; and
// what the user can do: retry one or all failed jobs, open a job's folder, close once the
// queue is done. On Windows the taskbar button shows the whole queue's bar too.
//
// Each change of a job updates its own row and the totals by what changed, whatever the
// number of jobs.
class DownloaderWindow : public QWidget {
    Q_OBJECT
public:
    explicit DownloaderWindow(Worker &worker, QWidget *parent = nullptr);
    ~DownloaderWindow() override;

    // One line each below the list, for what the settings file holds that was not used (the
    // reader's lines); with none, nothing shows.
    void show_settings_problems(const QStringList &problems);

private:
    void add_row(int row);
    void show_row(int row);
    void show_totals();
    void show_outlook();
    void update_buttons();
    void retry_selected();
    void show_set_aside(const QString &note);
    void open_folder();
    int selected_row() const;

    Worker &worker_;
    JobTableModel *model_;
    DownloadTotals totals_;
    QTableView *table_;
    QProgressBar *total_progress_;
    QLabel *total_speed_;
    QLabel *counts_;
    QLabel *summary_;
    QLabel *settings_problems_;
    QLabel *set_aside_;
    QPushButton *retry_;
    QPushButton *retry_all_;
    QPushButton *open_folder_;
#ifdef Q_OS_WIN
    std::unique_ptr<TaskbarProgress> taskbar_;
#endif
};
