#include "CrawlFixture.h"

#include "IdmDown.h"
#include "SiteSettings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
const char standin_log_variable[] = "QUORLEN_IDM_STANDIN_LOG";
}

CrawlFixture::CrawlFixture()
{
    SiteSettings::set_current({site.base_url(), site.base_url()});
    previous_log_variable_ = qgetenv(standin_log_variable);
    qputenv(standin_log_variable, log_folder_.filePath("standin.jsonl").toUtf8());
}

CrawlFixture::~CrawlFixture()
{
    // An unset variable was saved as an empty value, so empty means unset here.
    if (previous_log_variable_.isEmpty())
        qunsetenv(standin_log_variable);
    else
        qputenv(standin_log_variable, previous_log_variable_);
}

QString CrawlFixture::idm_standin()
{
    return QStringLiteral(QUORLEN_IDM_STANDIN);
}

void CrawlFixture::speed_up(IdmDown &dispatcher)
{
    FetchLimits limits;
    limits.connect_timeout = std::chrono::milliseconds(2000);
    limits.stall_timeout = std::chrono::milliseconds(500);
    dispatcher.set_fetch_limits(limits);
    // No pauses around a hand-off, so tests need not sit through them.
    dispatcher.set_hand_off_pauses(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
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
    if (!log.open(QIODevice::ReadOnly))
        return calls;
    while (!log.atEnd()) {
        // Each line is one call, its arguments a JSON array: ["a","b"] becomes the list a, b. A
        // line that is no array gives an empty list.
        const QJsonArray arguments = QJsonDocument::fromJson(log.readLine()).array();
        QStringList call;
        for (const auto &argument : arguments)
            call << argument.toString();
        calls << call;
    }
    return calls;
}
