// Looking a course id up in a record of 100,000 lines, as the repeat prompt does before
// every course, and the memory that costs above what the process held before. The id is
// absent, so the whole record is searched: the worst case, and the common one for a course
// not yet downloaded.
#include "CourseDispatcher.h"
#include "LessonTexts.h"
#include "RunSteps.h"
#include "SiteIdentifiers.h"
#include "WindowRunHost.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <malloc.h>

#include <chrono>
#include <fstream>
#include <string>

namespace {

constexpr int record_lines = 100000;
constexpr int id_length = 36;

// A line of /proc/self/status, in kB; 0 when it cannot be read.
qint64 status_kib(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    std::string name;
    qint64 value = 0;
    while (status >> name) {
        if (name == field + ":" && status >> value)
            return value;
        status.ignore(4096, '\n');
    }
    return 0;
}

// From here on, the process's peak memory is what it holds now (Linux).
bool reset_peak_memory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// Record lines as the hand-off writes them: the course title followed by the course id.
bool write_record(const QString &path)
{
    QFile record(path);
    if (!record.open(QIODevice::WriteOnly))
        return false;
    const int grades = site_identifiers::grades().size();
    const int subjects = site_identifiers::subjects().size();
    for (int line = 0; line < record_lines; ++line) {
        const QString title = demo_site::lesson_title(line % grades, line / grades % subjects,
                                                      line / (grades * subjects) + 1);
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        record.write((title + id).toUtf8() + '\n');
    }
    return record.flush();
}

void record_lookup(benchmark::State &state)
{
    QTemporaryDir save_folder;
    if (!write_record(save_folder.filePath(QStringLiteral("ydown.txt")))) {
        state.SkipWithError("cannot write the record");
        return;
    }
    RunBackground background;
    // The run's host, with no window of its own.
    WindowRunHost window_host(nullptr);
    CourseDispatcher dispatcher(save_folder.path(), QString(), SiteSettings(), window_host,
                                background);
    const QString absent_id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The first lookup reads the record; what earlier runs freed is given back first, so
    // that the peak shows what this one takes.
    malloc_trim(0);
    const bool peak_reset = reset_peak_memory();
    const qint64 before_kib = status_kib("VmRSS");
    const auto first_start = std::chrono::steady_clock::now();
    bool found = dispatcher.record().holds(absent_id);
    const std::chrono::duration<double, std::milli> first =
        std::chrono::steady_clock::now() - first_start;
    if (peak_reset)
        state.counters["peak_growth_mb"] =
            static_cast<double>(status_kib("VmHWM") - before_kib) * 1024 / 1e6;
    state.counters["first_lookup_ms"] = first.count();
    for (auto _ : state)
        found = dispatcher.record().holds(absent_id) || found;
    if (found)
        state.SkipWithError("an absent id was found");
    state.counters["ids_mb"] = static_cast<double>(record_lines) * id_length / 1e6;
    const qint64 record_bytes = QFileInfo(save_folder.filePath(QStringLiteral("ydown.txt"))).size();
    state.counters["record_mb"] = static_cast<double>(record_bytes) / 1e6;
}

} // namespace

BENCHMARK(record_lookup)->MinTime(2)->UseRealTime()->Unit(benchmark::kMillisecond);
