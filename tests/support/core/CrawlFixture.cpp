#include "CrawlFixture.h"

#include "CourseDispatcher.h"
#include "ManualClock.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
const char standin_log_variable[] = "QUORLEN_IDM_STANDIN_LOG";
}

CrawlFixture::CrawlFixture()
    : standin_log_(standin_log_variable, log_folder_.filePath("standin.jsonl").toUtf8())
{
}

CrawlFixture::~CrawlFixture() = default;

QString CrawlFixture::idm_standin()
{
    return QStringLiteral(QUORLEN_IDM_STANDIN);
}

void CrawlFixture::speed_up(CourseDispatcher &dispatcher)
{
    FetchLimits limits;
    limits.connect_timeout = std::chrono::milliseconds(2000);
    limits.stall_timeout = std::chrono::milliseconds(500);
    // Far above what any fetch of the tests takes, also under the sanitizers.
    limits.deadline = std::chrono::milliseconds(20000);
    RunOptions &options = dispatcher.options();
    options.fetch_limits = limits;
    // The program's own schedule on a clock that skips its waits: a page without an answer
    // is tried again twice, after 1 s and 3 s, and then the site counts as gone.
    options.clock = std::make_shared<ManualClock>(ManualClock::Mode::Skipping);
    options.retry_policy.give_up_after = std::chrono::seconds(4);
    options.pause_before_start = std::chrono::milliseconds(0);
    options.pause_after_end = std::chrono::milliseconds(0);
}

QByteArray CrawlFixture::record() const
{
    QFile file(save_root_.filePath("ydown.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QVector<QStringList> CrawlFixture::standin_calls() const
{
    QVector<QStringList> calls;
    QFile log(log_folder_.filePath("standin.jsonl"));
    // With no log file, as before the first call, the list is empty.
    if (!log.open(QIODevice::ReadOnly))
        return calls;
    while (!log.atEnd()) {
        // The log holds one JSON array on each line: ["a","b"] becomes a call with the arguments a
        // and b.
        const QJsonArray arguments = QJsonDocument::fromJson(log.readLine()).array();
        QStringList call;
        for (const auto &argument : arguments)
            call << argument.toString();
        calls << call;
    }
    return calls;
}
