// Looking a course id up in a record of 100,000 lines, as the repeat prompt does before
// every course. The id is absent, so the whole record is searched: the worst case, and
// the common one for a course not yet downloaded.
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

namespace {

constexpr int record_lines = 100000;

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
    // The run's host, with no window of its own.
    WindowRunHost window_host(nullptr);
    CourseDispatcher dispatcher(save_folder.path(), QString(), SiteSettings(), window_host);
    const QString absent_id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    bool found = false;
    for (auto _ : state)
        found = dispatcher.record().holds(absent_id);
    if (found)
        state.SkipWithError("an absent id was found");
    const qint64 record_bytes = QFileInfo(save_folder.filePath(QStringLiteral("ydown.txt"))).size();
    state.counters["record_mb"] = static_cast<double>(record_bytes) / 1e6;
}

} // namespace

BENCHMARK(record_lookup)->MinTime(2)->UseRealTime()->Unit(benchmark::kMillisecond);
