#include "Quorlen.h"

#include "CrawlRun.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVector>

Quorlen::Quorlen(SiteSettings settings, RunBackground &background, QWidget *parent)
    : QMainWindow(parent), settings(std::move(settings)), grade_id(-1),
      download_path(default_save_folder), run_background(background)
{
    setupUi(this, this->settings);
    run_host = std::make_unique<WindowRunHost>(btn_down);
    run_host->set_progress_view(
        [this](const RunProgress &progress) { show_run_progress(progress); });
    run_host->set_event_point(
        [this](const std::function<void()> &go_on) { at_event_point(go_on); });
    close_through_box =
        std::make_unique<CloseThroughBox>(this, [this] { return run_host->boxes_open(); });
    run_host->set_failure_handler([this](const QString &what) { run_failed(what); });

    const auto button_clicked = qOverload<QAbstractButton *>(&QButtonGroup::buttonClicked);
    connect(btn_group, button_clicked, this, &Quorlen::radio_clicked);
    connect(btn_save, &QPushButton::clicked, this, &Quorlen::set_save_path);
    connect(btn_down, &QPushButton::clicked, this, &Quorlen::download);
    connect(btn_idm, &QPushButton::clicked, this, &Quorlen::add_idm);
    connect(cb_group, button_clicked, this, &Quorlen::join_checkbox);
    connect(select_group, button_clicked, this, &Quorlen::remove_checkbox);
}

void Quorlen::radio_clicked(QAbstractButton *button)
{
    grade_id = btn_group->checkedId();
    grade_name = button->text();
    unselect();
}

// Every grade click starts the subject choice afresh, then disables what the grade does
// not teach. Boxes are looked up by subject id, wherever the user has moved them before.
void Quorlen::unselect()
{
    reset_group();

    QVector<int> not_taught;
    if (grade_id < 2)
        not_taught = {8, 9, 10, 11, 12, 13};
    else if (grade_id < 6)
        not_taught = {9, 10, 11, 12, 13};
    else if (grade_id == 6)
        not_taught = {4, 12, 13};
    else if (grade_id == 7)
        not_taught = {4, 13};
    else
        not_taught = {4};

    for (int subject_id : not_taught)
        cb_group->button(subject_id)->setEnabled(false);
}

void Quorlen::reset_group()
{
    const QList<QAbstractButton *> chosen = select_group->buttons();
    for (QAbstractButton *box : chosen) {
        box->setChecked(false);
        const int subject_id = select_group->id(box);
        select_group->removeButton(box);
        cb_group->addButton(box, subject_id);
    }
    for (QAbstractButton *box : cb_group->buttons())
        box->setEnabled(true);
}

// The box arrives ticked, still in cb_group.
void Quorlen::join_checkbox(QAbstractButton *button)
{
    if (grade_id > -1) {
        const int subject_id = cb_group->id(button);
        cb_group->removeButton(button);
        select_group->addButton(button, subject_id);
        return;
    }
    button->setChecked(false);
    QMessageBox::information(btn_down, QStringLiteral("提示"),
                             QStringLiteral("选择学科前，请先选择年级。"));
}

// The box arrives unticked, still in select_group.
void Quorlen::remove_checkbox(QAbstractButton *button)
{
    const int subject_id = select_group->id(button);
    select_group->removeButton(button);
    cb_group->addButton(button, subject_id);
}

// Only the file name is checked, in any letter case; a cancel discards an earlier choice.
void Quorlen::add_idm()
{
    const QString chosen = QFileDialog::getOpenFileName(btn_idm, QStringLiteral("选择IDM文件"),
                                                        QString(), QStringLiteral("程序(*.exe)"));
    const int name_start =
        qMax(chosen.lastIndexOf(QLatin1Char('/')), chosen.lastIndexOf(QLatin1Char('\\'))) + 1;
    const QString file_name = chosen.mid(name_start);
    if (!file_name.isEmpty() && file_name.toUpper() != QLatin1String("IDMAN.EXE")) {
        QMessageBox::information(btn_idm, QStringLiteral("提示"),
                                 QStringLiteral("请选择IDM下载器     "));
        return;
    }
    idm = chosen;
    le_idm->setText(idm);
}

// Text typed into le_save counts only here: as the start folder once a folder has been
// chosen, and as the save folder when the dialog is cancelled.
void Quorlen::set_save_path()
{
    select_path = le_save->text();
    download_path = QFileDialog::getExistingDirectory(
        btn_save, QStringLiteral("选择保存文件夹"), save_start_folder(download_path, select_path));
    if (download_path.isEmpty())
        download_path = select_path;
    le_save->setText(download_path);
}

QString Quorlen::save_start_folder(const QString &save_folder, const QString &save_field_text)
{
    if (save_folder == default_save_folder || save_field_text.isEmpty())
        return QStringLiteral("D:/");
    return save_field_text;
}
