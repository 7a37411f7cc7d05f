/*
 * Shows the worker's jobs as a table with totals, notes and buttons beneath, and passes the user's
 * retries back to the worker. The worker's signals drive it: a changed row is counted into the
 * totals first, then refreshed in the model, and then show_totals redraws everything that depends
 * on the whole queue. Row numbers are the same in the worker, the model and the totals, so an
 * index from one is used directly in the others. The message line and the buttons can also be
 * refreshed on their own, when the outlook or the selection changes without any row changing.
 */
#include "DownloaderWindow.h"

#include "JobProgressDelegate.h"
#include "JobStateText.h"
#include "JobTableModel.h"
#include "Worker.h"

#ifdef Q_OS_WIN
#include "TaskbarProgress.h"
#endif

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStringList>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace {

// The widest of the texts, with the room a table's cell leaves around its text.
int column_width(const QFontMetrics &metrics, std::initializer_list<QString> texts)
{
    // The slack is one and a half full-width characters, multiplied before dividing to keep the
    // half: 14 pixels a character give 21 more than the widest text.
    int widest = 0;
    for (const QString &text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest + metrics.horizontalAdvance(QChar(0x4E2D)) * 3 / 2;
}

} // namespace

DownloaderWindow::DownloaderWindow(Worker &worker, QWidget *parent)
    : QWidget(parent), worker_(worker), model_(new JobTableModel(worker, this)),
      table_(new QTableView(this)), total_progress_(new QProgressBar(this)),
      total_speed_(new QLabel(this)), counts_(new QLabel(this)), summary_(new QLabel(this)),
      settings_problems_(new QLabel(this)), set_aside_(new QLabel(this)),
      retry_(new QPushButton(QStringLiteral("重试"), this)),
      retry_all_(new QPushButton(QStringLiteral("全部重试"), this)),
      open_folder_(new QPushButton(QStringLiteral("打开文件夹"), this))
{
    setWindowTitle(QStringLiteral("Quorlen 自带下载器"));
    table_->setObjectName(QStringLiteral("jobs"));
    total_progress_->setObjectName(QStringLiteral("total_progress"));
    total_speed_->setObjectName(QStringLiteral("total_speed"));
    counts_->setObjectName(QStringLiteral("totals"));
    summary_->setObjectName(QStringLiteral("summary"));
    settings_problems_->setObjectName(QStringLiteral("settings_problems"));
    set_aside_->setObjectName(QStringLiteral("set_aside"));
    retry_->setObjectName(QStringLiteral("retry"));
    retry_all_->setObjectName(QStringLiteral("retry_all"));
    open_folder_->setObjectName(QStringLiteral("open_folder"));

    // Every measure in the font's own, so that the window keeps its proportions at any
    // display scaling.
    const QFontMetrics metrics = fontMetrics();
    const int character = metrics.horizontalAdvance(QChar(0x4E2D));
    // Comes before the header and selection set-up below: the columns exist only once a model is
    // set, and setting it creates the selection model whose signal is connected further down.
    table_->setModel(model_);
    table_->setItemDelegateForColumn(JobTableModel::Progress, new JobProgressDelegate(table_));
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTextElideMode(Qt::ElideMiddle);
    // A state with its reason takes a second line rather than being cut; every row has room
    // for two, so that no change of a row moves the others.
    table_->setWordWrap(true);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(metrics.lineSpacing() * 2 + character / 2);
    // The columns of figures as wide as their widest text, so that no row's change makes the
    // table measure every row again; the state takes what is left.
    QHeaderView *header = table_->horizontalHeader();
    // Sets the mode of all columns, so the two exceptions have to follow it; called later, it
    // would undo them.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionResizeMode(JobTableModel::Name, QHeaderView::Interactive);
    header->setSectionResizeMode(JobTableModel::State, QHeaderView::Stretch);
    header->resizeSection(JobTableModel::Name, character * 16);
    header->resizeSection(JobTableModel::Progress,
                          column_width(metrics, {QStringLiteral("1023.9 MB / 1023.9 MB")}));
    // The sample speed lies just under 1024 * 1024 bytes per second, and the sample time below is
    // 99 hours 59 minutes, or 359940 seconds.
    header->resizeSection(
        JobTableModel::Speed,
        column_width(metrics, {QStringLiteral("速度"), speed_text(1023.9 * 1024)}));
    header->resizeSection(
        JobTableModel::TimeLeft,
        column_width(metrics, {QStringLiteral("剩余时间"), time_left_text(99 * 3600 + 59 * 60)}));

    summary_->setWordWrap(true);
    for (QLabel *notes : {settings_problems_, set_aside_}) {
        notes->setWordWrap(true);
        notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Hidden labels take no room in the layout; each is shown once it has something to say.
        notes->hide();
    }
    total_progress_->setRange(0, 100);
    total_progress_->setFormat(QStringLiteral("全部 %p%"));

    auto *whole = new QHBoxLayout;
    whole->addWidget(total_progress_, 1);
    whole->addWidget(total_speed_);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(counts_, 1);
    buttons->addWidget(retry_);
    buttons->addWidget(retry_all_);
    buttons->addWidget(open_folder_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(table_, 1);
    layout->addWidget(settings_problems_);
    layout->addWidget(set_aside_);
    layout->addLayout(whole);
    layout->addWidget(summary_);
    layout->addLayout(buttons);

    // With a character 14 pixels wide this makes 1008 by 448 pixels.
    resize(character * 72, character * 32);

#ifdef Q_OS_WIN
    // Has to exist before the first show_totals at the end of this constructor, which uses it
    // without a check.
    taskbar_ = std::make_unique<TaskbarProgress>(this);
#endif

    connect(&worker_, &Worker::row_added, this, &DownloaderWindow::add_row);
    connect(&worker_, &Worker::row_changed, this, &DownloaderWindow::show_row);
    connect(&worker_, &Worker::outlook_changed, this, &DownloaderWindow::show_outlook);
    connect(&worker_, &Worker::job_file_set_aside, this, &DownloaderWindow::show_set_aside);
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DownloaderWindow::update_buttons);
    connect(retry_, &QPushButton::clicked, this, &DownloaderWindow::retry_selected);
    connect(retry_all_, &QPushButton::clicked, &worker_, &Worker::retry_all);
    connect(open_folder_, &QPushButton::clicked, this, &DownloaderWindow::open_folder);

    // Jobs the worker already holds are counted here in row order, each one appended to the
    // totals; the display is then refreshed once rather than for each row.
    for (int row = 0; row < worker_.rows().size(); ++row)
        totals_.count(row, JobProgress::of(worker_.rows()[row]));
    for (const QString &note : worker_.set_aside_notes())
        show_set_aside(note);
    show_totals();
}

// Defined here, where TaskbarProgress is a complete type on Windows; the header only declares it,
// and the unique_ptr needs the full type to delete it.
DownloaderWindow::~DownloaderWindow() = default;

// The model learns of the row first, because show_row goes on to refresh it and may scroll to its
// index.
void DownloaderWindow::add_row(int row)
{
    model_->add_row(row);
    show_row(row);
}

// Scrolls only when a row enters Running. A new row has no state before, which also compares as
// different from Running, so a job that arrives already running is scrolled to as well. Further
// progress from Running to Running leaves the user's own scroll position alone.
void DownloaderWindow::show_row(int row)
{
    const Worker::Row &job = worker_.rows()[row];
    const std::optional<DownloadJob::State> before = totals_.count(row, JobProgress::of(job));
    model_->change_row(row);
    // The video that starts is the one to watch.
    if (job.job.state == DownloadJob::State::Running && before != DownloadJob::State::Running) {
        // A row added a moment ago is not yet in the view's scroll range, which it lays out
        // later.
        table_->doItemsLayout();
        table_->scrollTo(model_->index(row, JobTableModel::Name));
    }
    show_totals();
}

// Reads its figures from the totals, so its cost does not grow with the queue. It ends by
// refreshing the message and the buttons, so callers need not do that themselves.
void DownloaderWindow::show_totals()
{
    using State = DownloadJob::State;
    const std::optional<int> percent = totals_.percent();
    // An unknown per cent shows as 0 on this bar, while the taskbar below is handed the empty
    // value itself.
    total_progress_->setValue(percent.value_or(0));
    const int running = totals_.videos(State::Running);
    const std::optional<qint64> left = totals_.seconds_left();
    // Empty when nothing runs; speed and time left when the time can be told; otherwise the speed
    // alone, as when no length is known or no bytes are coming.
    total_speed_->setText(running == 0 ? QString()
                              : left   ? QStringLiteral("%1，剩余 %2")
                                           .arg(speed_text(static_cast<double>(totals_.speed())),
                                                time_left_text(*left))
                                     : speed_text(static_cast<double>(totals_.speed())));
    counts_->setText(QStringLiteral("共 %1 个：完成 %2，下载中 %3，等待 %4，失败 %5")
                         .arg(totals_.videos())
                         .arg(totals_.videos(State::Done))
                         .arg(running)
                         .arg(totals_.videos(State::Waiting))
                         .arg(totals_.videos(State::Failed)));
#ifdef Q_OS_WIN
    taskbar_->show(percent, running + totals_.videos(State::Waiting) > 0,
                   totals_.videos(State::Failed) > 0);
#endif
    show_outlook();
    update_buttons();
}

// The first case that fits wins, so their order is their priority: an unreachable server is told
// even while other videos run, and failures are told only once nothing is left to do and the
// worker has settled. With three done and one failed, an unsettled worker still gives the waiting
// message.
void DownloaderWindow::show_outlook()
{
    const int failed = totals_.videos(DownloadJob::State::Failed);
    // Told by the totals rather than by the worker, which would look at every job.
    const bool unfinished =
        totals_.videos(DownloadJob::State::Waiting) + totals_.videos(DownloadJob::State::Running)
        > 0;
    const QStringList unreachable = worker_.unreachable_servers();
    if (!unreachable.isEmpty())
        summary_->setText(
            QStringLiteral("网络断了，或者服务器暂时连不上（%1）。下载器会每隔一会儿自己再试，"
                           "连上以后自动接着下载，不用管它，也不用关掉。")
                .arg(unreachable.join(QStringLiteral("、"))));
    else if (unfinished)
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

// Replaces the lines shown before, unlike show_set_aside, which adds to them.
void DownloaderWindow::show_settings_problems(const QStringList &problems)
{
    settings_problems_->setText(problems.join('\n'));
    settings_problems_->setVisible(!problems.isEmpty());
}

// Called for the notes the worker already had and for each later one. The first stands without a
// line break before it.
void DownloaderWindow::show_set_aside(const QString &note)
{
    set_aside_->setText(set_aside_->text().isEmpty() ? note : set_aside_->text() + '\n' + note);
    set_aside_->show();
}

void DownloaderWindow::update_buttons()
{
    const int row = selected_row();
    // The row is tested first, since -1 for no selection must not index the worker's rows.
    retry_->setEnabled(row >= 0 && worker_.rows()[row].job.state == DownloadJob::State::Failed);
    retry_all_->setEnabled(totals_.videos(DownloadJob::State::Failed) > 0);
    open_folder_->setEnabled(!worker_.rows().isEmpty());
}

void DownloaderWindow::retry_selected()
{
    const int row = selected_row();
    if (row >= 0)
        worker_.retry(row);
}

// Without a selection the first job's folder is opened, which is why an empty queue has to return
// before the row is looked up.
void DownloaderWindow::open_folder()
{
    const int row = selected_row();
    if (worker_.rows().isEmpty())
        return;
    const DownloadJob &job = worker_.rows()[row >= 0 ? row : 0].job;
    QDesktopServices::openUrl(QUrl::fromLocalFile(job.folder));
}

// Gives -1 when nothing is selected. The table selects whole rows, one at a time, so the first
// entry is the only one.
int DownloaderWindow::selected_row() const
{
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}
