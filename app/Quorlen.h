#pragma once

#include "QuorlenUi.h"

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class IdmDown;
struct RunProgress;
struct RunTally;
class QAbstractButton;

// The program's one window. It keeps the user's choices (grade, IDM executable, save
// folder) in its fields, runs the two pickers and keeps the subject boxes consistent with
// the chosen grade: ticked subjects move into select_group in the order of ticking.
class Quorlen : public QMainWindow, public Ui_MainWindow {
    Q_OBJECT
public:
    explicit Quorlen(QWidget *parent = nullptr);

    // The save folder until another is chosen: the drive letter alone, as the save field's
    // placeholder "默认D盘" promises.
    inline static const QString default_save_folder = QStringLiteral("D:");

    // Where the save picker's dialog opens: "D:/" while the save folder is still exactly
    // "D:" or the save field was empty, else at the field's text.
    static QString save_start_folder(const QString &save_folder, const QString &save_field_text);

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
    // The dispatcher of the most recent download run, shared with the calls still under
    // way on it.
    std::shared_ptr<IdmDown> down;

    // Test seam: adjusts each run's fresh dispatcher before it is used.
    std::function<void(IdmDown &)> dispatcher_setup;

public slots:
    void radio_clicked(QAbstractButton *button);
    void join_checkbox(QAbstractButton *button);
    void remove_checkbox(QAbstractButton *button);
    void add_idm();
    void set_save_path();
    void download();

private:
    RunTally idm_down(const QList<QAbstractButton *> &list_select, const QStringList &gid,
                      const QHash<QString, QString> &sid);
    // Shows a run's progress: its courses in the box "已爬课程", what it waits for in the
    // status bar.
    void show_run_progress(const RunProgress &progress);
    void unselect();
    void reset_group();
    void append_run_line(const QString &line);
    void show_run_status(const QString &text);

    // Where the run now is, as the status bar shows it before each step.
    QString run_place;
};
