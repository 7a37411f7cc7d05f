/*
 * Shows the worker's jobs in a table and passes the user's retries back to it. The worker owns the
 * state: its signals name a row, and the window reads that row afresh from the worker, so table
 * row N has to stay the worker's row N. Each row update also refreshes the totals and the buttons,
 * since both depend on job states. The constructor connects the signals first and then copies in
 * what the worker already holds.
 */
#include "DownloaderWindow.h"

#include "JobStateText.h"
#include "Worker.h"

#include <algorithm>

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStringList>
#include <QUrl>
#include <QVBoxLayout>

// The window keeps a reference to worker, which therefore has to outlive it. The widgets have this
// window as parent, so Qt deletes them with it.
DownloaderWindow::DownloaderWindow(Worker &worker, QWidget *parent)
    : QWidget(parent), worker_(worker), table_(new QTableWidget(0, 2, this)),
      totals_(new QLabel(this)), summary_(new QLabel(this)), set_aside_(new QLabel(this)),
      retry_(new QPushButton(QStringLiteral("重试"), this)),
      retry_all_(new QPushButton(QStringLiteral("全部重试"), this)),
      open_folder_(new QPushButton(QStringLiteral("打开文件夹"), this))
{
    setWindowTitle(QStringLiteral("Quorlen 自带下载器"));
    table_->setObjectName(QStringLiteral("jobs"));
    totals_->setObjectName(QStringLiteral("totals"));
    summary_->setObjectName(QStringLiteral("summary"));
    set_aside_->setObjectName(QStringLiteral("set_aside"));
    retry_->setObjectName(QStringLiteral("retry"));
    retry_all_->setObjectName(QStringLiteral("retry_all"));
    open_folder_->setObjectName(QStringLiteral("open_folder"));
    table_->setHorizontalHeaderLabels({QStringLiteral("视频"), QStringLiteral("状态")});
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    summary_->setWordWrap(true);
    set_aside_->setWordWrap(true);
    set_aside_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Takes no room until show_set_aside has a first note to show.
    set_aside_->hide();

    auto *buttons = new QHBoxLayout;
    // The stretch of 1 gives the spare width to the totals and keeps the buttons together at the
    // end of the row.
    buttons->addWidget(totals_, 1);
    buttons->addWidget(retry_);
    buttons->addWidget(retry_all_);
    buttons->addWidget(open_folder_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(table_, 1);
    layout->addWidget(set_aside_);
    layout->addWidget(summary_);
    layout->addLayout(buttons);

    // Room for a long lesson title and its state, in the font's own measure, so that the
    // window keeps its proportions at any display scaling.
    const int character = fontMetrics().horizontalAdvance(QChar(0x4E2D));
    // Sized by the width of one Chinese character: at 16 pixels the window opens at 736 by 416.
    resize(character * 46, character * 26);

    connect(&worker_, &Worker::row_added, this, &DownloaderWindow::add_row);
    connect(&worker_, &Worker::row_changed, this, &DownloaderWindow::show_row);
    connect(&worker_, &Worker::outlook_changed, this, &DownloaderWindow::show_totals);
    connect(&worker_, &Worker::job_file_set_aside, this, &DownloaderWindow::show_set_aside);
    connect(table_, &QTableWidget::itemSelectionChanged, this, &DownloaderWindow::update_buttons);
    connect(retry_, &QPushButton::clicked, this, &DownloaderWindow::retry_selected);
    connect(retry_all_, &QPushButton::clicked, &worker_, &Worker::retry_all);
    connect(open_folder_, &QPushButton::clicked, this, &DownloaderWindow::open_folder);

    // Rows and notes from before the connections were made sent no signal to this window, so they
    // are fetched here.
    for (int row = 0; row < worker_.rows().size(); ++row)
        add_row(row);
    for (const QString &note : worker_.set_aside_notes())
        show_set_aside(note);
    // With an empty queue no add_row has run, so the totals, the summary and the buttons get their
    // first state from these two calls.
    show_totals();
    update_buttons();
}

// The row gets its two empty items before show_row runs, because show_row writes through the
// pointers that item() returns, and these are null for a cell without an item.
void DownloaderWindow::add_row(int row)
{
    table_->insertRow(row);
    table_->setItem(row, 0, new QTableWidgetItem);
    table_->setItem(row, 1, new QTableWidgetItem);
    show_row(row);
}

void DownloaderWindow::show_row(int row)
{
    const Worker::Row &job = worker_.rows()[row];
    QTableWidgetItem *name = table_->item(row, 0);
    name->setText(job.job.file_name);
    name->setToolTip(job.job.target_path());
    QTableWidgetItem *state = table_->item(row, 1);
    state->setText(job_state_text(job));
    // The tooltip carries the full state text, which the column may cut short as word wrap is off.
    state->setToolTip(state->text());
    show_totals();
    update_buttons();
}

// Counts from scratch on each call, so the numbers cannot drift from the rows. Waiting and running
// jobs together are the unfinished ones: of 10 rows with 6 done and 1 failed, 3 remain.
void DownloaderWindow::show_totals()
{
    int done = 0;
    int failed = 0;
    for (const Worker::Row &row : worker_.rows()) {
        done += row.job.state == DownloadJob::State::Done ? 1 : 0;
        failed += row.job.state == DownloadJob::State::Failed ? 1 : 0;
    }
    const int total = worker_.rows().size();
    totals_->setText(QStringLiteral("共 %1 个：完成 %2，失败 %3，未完成 %4")
                         .arg(total)
                         .arg(done)
                         .arg(failed)
                         .arg(total - done - failed));
    // The order of these cases matters: unreachable servers are reported first, even while other
    // work goes on, and the closing messages appear only once the worker is both idle and settled.
    // Failures are mentioned there, when a retry is the one thing left to do.
    const QStringList unreachable = worker_.unreachable_servers();
    if (!unreachable.isEmpty())
        summary_->setText(
            QStringLiteral("网络断了，或者服务器暂时连不上（%1）。下载器会每隔一会儿自己再试，"
                           "连上以后自动接着下载，不用管它，也不用关掉。")
                .arg(unreachable.join(QStringLiteral("、"))));
    else if (!worker_.idle())
        summary_->setText(QStringLiteral("正在下载。关掉 Quorlen 不影响下载；关掉这个窗口会暂停，"
                                         "下次打开自带下载器时接着下载。"));
    else if (!worker_.settled())
        summary_->setText(QStringLiteral("已收到的视频都处理完了，正在等 Quorlen 交来新的视频。"));
    else if (failed > 0)
        summary_->setText(QStringLiteral("队列处理完了，有 %1 个失败：按“全部重试”，"
                                         "或者选中一个按“重试”。也可以关闭这个窗口。")
                              .arg(failed));
    else
        summary_->setText(QStringLiteral("全部下载完成，可以关闭这个窗口。"));
}

void DownloaderWindow::show_set_aside(const QString &note)
{
    // Notes add up, one per line, so a later one does not hide an earlier one.
    set_aside_->setText(set_aside_->text().isEmpty() ? note : set_aside_->text() + '\n' + note);
    set_aside_->show();
}

// Depends on both the selection and the job states, so it runs when either changes. Retrying one
// needs a selected failed row; retrying all needs a failed row anywhere.
void DownloaderWindow::update_buttons()
{
    const int row = selected_row();
    // The row >= 0 test has to come first, as -1 is no valid index into the rows.
    retry_->setEnabled(row >= 0 && worker_.rows()[row].job.state == DownloadJob::State::Failed);
    const auto &rows = worker_.rows();
    retry_all_->setEnabled(std::any_of(rows.begin(), rows.end(), [](const Worker::Row &job) {
        return job.job.state == DownloadJob::State::Failed;
    }));
    open_folder_->setEnabled(row >= 0 || !worker_.rows().isEmpty());
}

void DownloaderWindow::retry_selected()
{
    const int row = selected_row();
    if (row >= 0)
        worker_.retry(row);
}

void DownloaderWindow::open_folder()
{
    const int row = selected_row();
    if (worker_.rows().isEmpty())
        return;
    // With nothing selected the first job's folder is opened, which is why the button is enabled
    // as soon as there is a row.
    const DownloadJob &job = worker_.rows()[row >= 0 ? row : 0].job;
    QDesktopServices::openUrl(QUrl::fromLocalFile(job.folder));
}

// Gives -1 when nothing is selected. A selected row yields an item for each of its cells, but
// single selection puts them all in the same row, so the first one is enough.
int DownloaderWindow::selected_row() const
{
    const QList<QTableWidgetItem *> selected = table_->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->row();
}
