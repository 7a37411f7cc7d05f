#include "DownloaderWindow.h"

#include "JobStateText.h"
#include "Worker.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QUrl>
#include <QVBoxLayout>

DownloaderWindow::DownloaderWindow(Worker &worker, QWidget *parent)
    : QWidget(parent), worker_(worker), table_(new QTableWidget(0, 2, this)),
      totals_(new QLabel(this)), summary_(new QLabel(this)),
      retry_(new QPushButton(QStringLiteral("重试"), this)),
      open_folder_(new QPushButton(QStringLiteral("打开文件夹"), this))
{
    setWindowTitle(QStringLiteral("Quorlen 自带下载器"));
    table_->setObjectName(QStringLiteral("jobs"));
    totals_->setObjectName(QStringLiteral("totals"));
    summary_->setObjectName(QStringLiteral("summary"));
    retry_->setObjectName(QStringLiteral("retry"));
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

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(totals_, 1);
    buttons->addWidget(retry_);
    buttons->addWidget(open_folder_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(table_, 1);
    layout->addWidget(summary_);
    layout->addLayout(buttons);

    // Room for a long lesson title and its state, in the font's own measure, so that the
    // window keeps its proportions at any display scaling.
    const int character = fontMetrics().horizontalAdvance(QChar(0x4E2D));
    resize(character * 46, character * 26);

    connect(&worker_, &Worker::row_added, this, &DownloaderWindow::add_row);
    connect(&worker_, &Worker::row_changed, this, &DownloaderWindow::show_row);
    connect(&worker_, &Worker::idle_changed, this, &DownloaderWindow::show_totals);
    connect(table_, &QTableWidget::itemSelectionChanged, this, &DownloaderWindow::update_buttons);
    connect(retry_, &QPushButton::clicked, this, &DownloaderWindow::retry_selected);
    connect(open_folder_, &QPushButton::clicked, this, &DownloaderWindow::open_folder);

    for (int row = 0; row < worker_.rows().size(); ++row)
        add_row(row);
    show_totals();
    update_buttons();
}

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
    state->setToolTip(state->text());
    show_totals();
    update_buttons();
}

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
    if (!worker_.idle())
        summary_->setText(QStringLiteral("正在下载。关掉 Quorlen 不影响下载；关掉这个窗口会暂停，"
                                         "下次打开自带下载器时接着下载。"));
    else if (failed > 0)
        summary_->setText(QStringLiteral("队列处理完了，有 %1 个失败：选中它按“重试”。"
                                         "也可以关闭这个窗口。")
                              .arg(failed));
    else
        summary_->setText(QStringLiteral("全部下载完成，可以关闭这个窗口。"));
}

void DownloaderWindow::update_buttons()
{
    const int row = selected_row();
    retry_->setEnabled(row >= 0 && worker_.rows()[row].job.state == DownloadJob::State::Failed);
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
    const DownloadJob &job = worker_.rows()[row >= 0 ? row : 0].job;
    QDesktopServices::openUrl(QUrl::fromLocalFile(job.folder));
}

int DownloaderWindow::selected_row() const
{
    const QList<QTableWidgetItem *> selected = table_->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->row();
}
