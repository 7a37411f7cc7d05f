#pragma once

#include "CloseThroughBox.h"
#include "QuorlenUi.h"
#include "SiteSettings.h"
#include "WindowRunHost.h"

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CourseDispatcher;
class CrawlRun;
class RunBackground;
struct RunProgress;
class QAbstractButton;
class QCloseEvent;

// The program's one window. It keeps the user's choices (grade, IDM executable, save
// folder) in its fields, runs the two pickers and keeps the subject boxes consistent with
// the chosen grade: ticked subjects move into select_group in the order of ticking. A
// download run advances on the window's event loop, so that the window answers every click
// and close during it: a press of the start button during a run starts a nested run at the
// run's next event point, and a close ends every run at once.
class Quorlen : public QMainWindow, public Ui_MainWindow {
    Q_OBJECT
public:
    // The window crawls the site that settings name, read at the program's start; its runs
    // leave what outlasts them (RunBackground) to background, which outlives the window.
    Quorlen(SiteSettings settings, RunBackground &background, QWidget *parent = nullptr);
    ~Quorlen() override;

    // The save folder until another is chosen: the drive letter alone, as the save field's
    // placeholder "默认D盘" promises.
    inline static const QString default_save_folder = QStringLiteral("D:");

    // Where the save picker's dialog opens: "D:/" while the save folder is still exactly
    // "D:" or the save field was empty, else at the field's text.
    static QString save_start_folder(const QString &save_folder, const QString &save_field_text);

    // The course site the window crawls, read at the program's start: its status-bar link,
    // and each run from its start to its end.
    SiteSettings settings;
    // btn_group id of the chosen grade, 0 to 8; -1 until a grade is clicked.
    int grade_id;
    // Text of the chosen grade radio, such as "一年级".
    QString grade_name;
    // Full path of the chosen IDM executable; empty while none is chosen.
    QString idm;
    // Root of the save-folder tree.
    QString download_path;
    // Text of le_save at the last press of its browse button.
    QString select_path;
    // The dispatcher of the most recent download run, shared with the steps still under
    // way on it.
    std::shared_ptr<CourseDispatcher> down;

    // Test seam: adjusts each run's fresh dispatcher before it is used.
    std::function<void(CourseDispatcher &)> dispatcher_setup;

    // Whether a download run is under way or waits to start.
    bool run_under_way() const { return !runs.empty() || !waiting_starts.isEmpty(); }

signals:
    // The last download run under way has ended.
    void runs_ended();

public slots:
    void radio_clicked(QAbstractButton *button);
    void join_checkbox(QAbstractButton *button);
    void remove_checkbox(QAbstractButton *button);
    void add_idm();
    void set_save_path();
    void download();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // A press of the start button: what it asked to crawl, and where to.
    struct RunStart {
        QStringList subject_names;
        QString save_folder;
        QString idm;
    };

    // Starts a run; resume, if given, goes on with the run it interrupted once it ends.
    void idm_down(const RunStart &start, const std::function<void()> &resume);
    void run_ended(CrawlRun *run, const std::function<void()> &resume);
    // A step of the run under way threw what nobody foresaw: the run ends with a message, as
    // one that cannot be created does, and the run it interrupted goes on.
    void run_failed(const QString &what);
    // A run's event point: a start pressed meanwhile runs first.
    void at_event_point(const std::function<void()> &go_on);
    void inform(const QString &text);
    // Shows a run's progress: its courses in the box "已爬课程", what it waits for in the
    // status bar.
    void show_run_progress(const RunProgress &progress);
    void unselect();
    void reset_group();
    void append_run_line(const QString &line);
    void show_run_status(const QString &place, const QString &step);

    // Where the run now is, as the status bar shows it before each step.
    QString run_place;

    RunBackground &run_background;
    std::unique_ptr<WindowRunHost> run_host;
    // The user's close of the window while one of the run's boxes blocks it.
    std::unique_ptr<CloseThroughBox> close_through_box;
    // The runs under way, the outermost first: each one after the first was started at an
    // event point of the one before it, which goes on once it has ended.
    std::vector<CrawlRun *> runs;
    // Starts pressed during a run, waiting for its next event point.
    QVector<RunStart> waiting_starts;
    bool closing = false;
};
