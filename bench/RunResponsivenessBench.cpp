// How the window answers while a run works, measured where the user meets it:
//   - the longest stretch without the event loop during a run through the window whose
//     list pages are heavy: hostile pages at the page reader's size cap, or the largest real
//     pages of the documentation installed on this machine;
//   - the time from a close during a fetch that takes 20 s to the end of the program's
//     process;
//   - the same two while the site cannot be reached and the run waits out the outage on the
//     program's own retry schedule.
#include "BenchSite.h"
#include "ChildProcess.h"
#include "HostilePages.h"
#include "Median.h"

#include "Console.h"
#include "HtmlPageReader.h"
#include "ModalAnswerer.h"
#include "Quorlen.h"
#include "RunBackground.h"
#include "SiteIdentifiers.h"

#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using site_double::CannedAnswer;
using site_double::CourseSite;

const QString idm_standin = QStringLiteral(QUORLEN_IDM_STANDIN);
// 三年级, the grade the runs below choose.
constexpr int grade_index = 2;

QString list_target(const site_identifiers::Subject &subject)
{
    return CourseSite::list_page_target(site_identifiers::grades().at(grade_index).guid,
                                        subject.guid);
}

// The largest stretch between two ticks of a 1 ms timer while it lives, the stretch since
// the last tick included.
class EventLoopGaps {
public:
    EventLoopGaps()
    {
        ticker_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker_, &QTimer::timeout, [this] { note(); });
        ticker_.start(1);
    }
    double longest_ms()
    {
        note();
        return longest_ms_;
    }

private:
    void note()
    {
        const Clock::time_point now = Clock::now();
        longest_ms_ = std::max(longest_ms_,
                               std::chrono::duration<double, std::milli>(now - last_tick_).count());
        last_tick_ = now;
    }

    QTimer ticker_;
    Clock::time_point last_tick_ = Clock::now();
    double longest_ms_ = 0;
};

// One run through the window as the user starts it, one subject per page, each subject's
// only list page being that page: the window shown, 三年级 and the subjects ticked,
// 开始爬取 pressed, the events run until the run's completion line. Answers the longest
// stretch without the event loop, in ms.
double longest_stretch_of_run(benchmark::State &state, const QVector<QByteArray> &pages)
{
    CourseSite &site = BenchSite::instance().site();
    const QVector<site_identifiers::Subject> &subjects = site_identifiers::subjects();
    for (int i = 0; i < pages.size(); ++i)
        site.set_answer(list_target(subjects.at(i)), CannedAnswer::html(pages.at(i)));

    QTemporaryDir save_folder;
    RunBackground background;
    Quorlen window(BenchSite::instance().settings(), background);
    window.idm = idm_standin;
    window.download_path = save_folder.path();
    window.show();
    QCoreApplication::processEvents();
    window.radio_3->click();
    for (int i = 0; i < pages.size(); ++i) {
        for (QCheckBox *box : window.findChildren<QCheckBox *>())
            if (box->text() == subjects.at(i).name)
                box->click();
    }

    QEventLoop until_complete;
    const console::Sink previous = console::set_sink([&until_complete](const QByteArray &line) {
        if (line.startsWith("爬取完成"))
            until_complete.quit();
    });
    // Each page is refused or holds no course: a box says so, answered at once.
    const ModalAnswerer boxes;
    EventLoopGaps gaps;
    QTimer::singleShot(0, window.btn_down, &QPushButton::click);
    until_complete.exec();
    const double longest = gaps.longest_ms();
    console::set_sink(previous);

    for (int i = 0; i < pages.size(); ++i)
        site.clear_target(list_target(subjects.at(i)));
    if (boxes.box_texts().size() != pages.size())
        state.SkipWithError("the run did not read every page");
    return longest;
}

void record_stretch(benchmark::State &state, const QVector<QByteArray> &pages)
{
    std::vector<double> longest;
    for (auto _ : state)
        longest.push_back(longest_stretch_of_run(state, pages));
    state.counters["longest_stretch_ms"] = *std::max_element(longest.begin(), longest.end());
    state.counters["median_longest_ms"] = median(longest);
}

// The four shapes slowest to read at the size cap (see hostile_pages).
void event_loop_hold_hostile_pages(benchmark::State &state)
{
    QVector<QByteArray> pages;
    for (const HostilePageShape &shape : hostile_page_shapes()) {
        const QByteArray name(shape.name);
        if (name == "390 <div>, then elements of 399 attributes"
            || name == "300 <div>, 90 <b>, then <p>x</p>" || name == "390 <div>, then tables"
            || name == "<b><i></b></i>") {
            QByteArray page = shape.page(int(largest_html_page_bytes));
            page.truncate(int(largest_html_page_bytes));
            pages << page;
        }
    }
    record_stretch(state, pages);
}

// The four largest HTML pages of the documentation that bench/real-pages reads (Debian's
// python3-doc, qtbase5-doc-html and libstdc++-12-doc), where it is installed.
void event_loop_hold_real_pages(benchmark::State &state)
{
    QVector<QPair<qint64, QString>> found;
    for (const char *folder : {"/usr/share/doc/python3.11/html", "/usr/share/qt5/doc",
                               "/usr/share/doc/gcc-12-base/libstdc++"}) {
        QDirIterator files(QString::fromUtf8(folder), {QStringLiteral("*.html")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            files.next();
            if (files.fileInfo().size() <= qint64(largest_html_page_bytes))
                found.append({files.fileInfo().size(), files.filePath()});
        }
    }
    std::sort(found.begin(), found.end(), std::greater<>());
    QVector<QByteArray> pages;
    QStringList names;
    for (int i = 0; i < std::min(4, int(found.size())); ++i) {
        QFile file(found.at(i).second);
        if (file.open(QIODevice::ReadOnly))
            pages << file.readAll();
        names << QStringLiteral("%1 (%2 MB)")
                     .arg(found.at(i).second)
                     .arg(double(found.at(i).first) / 1e6, 0, 'f', 1);
    }
    if (pages.size() < 4) {
        state.SkipWithError("the documentation is not installed (bench/real-pages installs it)");
        return;
    }
    state.SetLabel(names.join(QStringLiteral(", ")).toStdString());
    record_stretch(state, pages);
}

// How long the held fetch takes, and a way to end it when the benchmark is done.
constexpr std::chrono::seconds slow_fetch(20);
std::atomic<bool> stop_holding{false};

// The program closed 1 s into a list page that takes 20 s: from the close request to the
// process reaped.
void close_during_slow_fetch(benchmark::State &state)
{
    CourseSite &site = BenchSite::instance().site();
    const site_identifiers::Subject &maths = site_identifiers::subjects().at(1);
    site.on_request(list_target(maths), [] {
        const Clock::time_point until = Clock::now() + slow_fetch;
        while (!stop_holding && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    QTemporaryDir save_folder;
    std::vector<double> close_to_end_ms;
    for (auto _ : state) {
        const ChildRun run =
            run_child(QStringLiteral(QUORLEN_BENCH_CLOSE_PROBE),
                      {site.base_url(), idm_standin, save_folder.path(), QStringLiteral("1000")});
        const auto closed = run.reported("close_ns");
        if (run.exit_code != 0 || !closed) {
            state.SkipWithError(
                ("close probe failed: " + run.output.trimmed().right(300)).constData());
            break;
        }
        const auto ended = run.spawned.time_since_epoch() + run.wall;
        close_to_end_ms.push_back(
            std::chrono::duration<double, std::milli>(ended - std::chrono::nanoseconds(*closed))
                .count());
        state.SetIterationTime(std::chrono::duration<double>(run.wall).count());
    }
    stop_holding = true;
    site.on_request(list_target(maths), {});
    state.counters["close_to_end_ms"] = median(close_to_end_ms);
    state.counters["slowest_close_to_end_ms"] =
        *std::max_element(close_to_end_ms.begin(), close_to_end_ms.end());
}

// A run through the window whose first list page loses its connection twice (the outage lasts
// the program's pauses of 1 s and 3 s), and then holds no course: its box is answered at once.
void event_loop_hold_during_outage(benchmark::State &state)
{
    CourseSite &site = BenchSite::instance().site();
    const site_identifiers::Subject &maths = site_identifiers::subjects().at(1);
    const QString target = list_target(maths);
    std::vector<double> longest;
    for (auto _ : state) {
        site.set_fault(target, site_double::Fault::cut_off("<html>", 5000));
        auto dropped = std::make_shared<std::atomic<int>>(0);
        site.on_request(target, [&site, target, dropped] {
            if (++*dropped == 2) {
                site.clear_target(target);
                site.set_answer(target, CannedAnswer::html("<p>no course</p>"));
            }
        });
        QTemporaryDir save_folder;
        RunBackground background;
        Quorlen window(BenchSite::instance().settings(), background);
        window.idm = idm_standin;
        window.download_path = save_folder.path();
        window.show();
        QCoreApplication::processEvents();
        window.radio_3->click();
        window.cb_sx->click();

        QEventLoop until_complete;
        const console::Sink previous = console::set_sink([&until_complete](const QByteArray &line) {
            if (line.startsWith("爬取完成"))
                until_complete.quit();
        });
        const ModalAnswerer boxes;
        EventLoopGaps gaps;
        QTimer::singleShot(0, window.btn_down, &QPushButton::click);
        until_complete.exec();
        longest.push_back(gaps.longest_ms());
        console::set_sink(previous);
        site.on_request(target, {});
        site.clear_target(target);
        if (*dropped != 3 || boxes.box_texts().size() != 1) {
            state.SkipWithError("the run did not wait out the outage");
            break;
        }
    }
    state.counters["longest_stretch_ms"] = *std::max_element(longest.begin(), longest.end());
    state.counters["median_longest_ms"] = median(longest);
}

// The program closed 2.5 s into an outage (nothing listens at the site's address): the run
// is in its pause of 3 s after its second try. From the close request to the process reaped.
void close_during_outage(benchmark::State &state)
{
    QTemporaryDir save_folder;
    std::vector<double> close_to_end_ms;
    for (auto _ : state) {
        const ChildRun run = run_child(QStringLiteral(QUORLEN_BENCH_CLOSE_PROBE),
                                       {QStringLiteral("http://127.0.0.1:1"), idm_standin,
                                        save_folder.path(), QStringLiteral("2500")});
        const auto closed = run.reported("close_ns");
        if (run.exit_code != 0 || !closed) {
            state.SkipWithError(
                ("close probe failed: " + run.output.trimmed().right(300)).constData());
            break;
        }
        const auto ended = run.spawned.time_since_epoch() + run.wall;
        close_to_end_ms.push_back(
            std::chrono::duration<double, std::milli>(ended - std::chrono::nanoseconds(*closed))
                .count());
        state.SetIterationTime(std::chrono::duration<double>(run.wall).count());
    }
    state.counters["close_to_end_ms"] = median(close_to_end_ms);
    state.counters["slowest_close_to_end_ms"] =
        *std::max_element(close_to_end_ms.begin(), close_to_end_ms.end());
}

} // namespace

BENCHMARK(event_loop_hold_hostile_pages)
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(event_loop_hold_real_pages)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(close_during_slow_fetch)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(event_loop_hold_during_outage)
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(close_during_outage)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
