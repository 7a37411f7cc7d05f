// quorlen-demo-site: the course site and its video-information service on 127.0.0.1, with
// a believable catalog for every grade and subject, for trying Quorlen without the real
// site. Runs until SIGINT or SIGTERM. With --video-mib or --rate-kib, the videos are large or
// slow, for watching a download manager at work.
#include "CourseSite.h"
#include "DemoCatalog.h"
#include "FileServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

volatile std::sig_atomic_t stop_requested = 0;

extern "C" void request_stop(int)
{
    stop_requested = 1;
}

void fail(const QString &message)
{
    std::fprintf(stderr, "quorlen-demo-site: %s\n", qUtf8Printable(message));
}

// The option's value as a whole number from lowest to highest, or nothing after saying why.
std::optional<int> number_option(const QCommandLineParser &parser, const QString &name, int lowest,
                                 int highest)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < lowest || value > highest) {
        fail(QStringLiteral("--%1 takes a whole number from %2 to %3, not \"%4\"")
                 .arg(name)
                 .arg(lowest)
                 .arg(highest)
                 .arg(parser.value(name)));
        return std::nullopt;
    }
    return value;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorlen-demo-site"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Serves a demo Quorlen course site and its video-information service on 127.0.0.1."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("port"), QStringLiteral("Port to listen on; 0 takes a free one."),
         QStringLiteral("port"), QStringLiteral("8360")},
        {QStringLiteral("pages-per-subject"),
         QStringLiteral("List pages of every subject, 1 to 50."), QStringLiteral("count"),
         QStringLiteral("3")},
        {QStringLiteral("courses-per-page"), QStringLiteral("Courses on every list page, 1 to 20."),
         QStringLiteral("count"), QStringLiteral("4")},
        {QStringLiteral("video-mib"),
         QStringLiteral("Every video padded to this many MiB, 1 to 1024, still a whole MP4; "
                        "the tiny sample by default."),
         QStringLiteral("size")},
        {QStringLiteral("rate-kib"),
         QStringLiteral("Each connection to the videos held to this many KiB/s, 1 to 102400; "
                        "as fast as it goes by default."),
         QStringLiteral("rate")},
        {QStringLiteral("quiet"), QStringLiteral("Print nothing but errors.")},
    });
    parser.process(app);

    const auto port = number_option(parser, QStringLiteral("port"), 0, 65535);
    // The whole catalog stays in memory: at most 126,000 courses, about 100 MB.
    const auto pages = number_option(parser, QStringLiteral("pages-per-subject"), 1, 50);
    const auto courses = number_option(parser, QStringLiteral("courses-per-page"), 1, 20);
    if (!port || !pages || !courses)
        return 2;
    // The options without a default are 0 when not given.
    const auto given_number = [&parser](const QString &name, int lowest, int highest) {
        return parser.isSet(name) ? number_option(parser, name, lowest, highest)
                                  : std::optional<int>(0);
    };
    const auto video_mib = given_number(QStringLiteral("video-mib"), 1, 1024);
    const auto rate_kib = given_number(QStringLiteral("rate-kib"), 1, 102400);
    if (!video_mib || !rate_kib)
        return 2;

    // Installed before the server's threads start; whichever thread a signal lands on
    // only raises the flag.
    std::signal(SIGINT, request_stop);
    std::signal(SIGTERM, request_stop);

    const demo_site::CatalogShape shape{*pages, *courses};
    std::optional<site_double::CourseSite> site;
    try {
        site.emplace(static_cast<quint16>(*port));
    } catch (const std::runtime_error &error) {
        fail(QStringLiteral("%1 (is another demo site running?)")
                 .arg(QString::fromUtf8(error.what())));
        return 1;
    }
    demo_site::fill_site(*site, shape);
    std::optional<demo_site::FileServer> files;
    if (*video_mib > 0 || *rate_kib > 0) {
        demo_site::VideoPace pace;
        pace.size = qint64{*video_mib} * 1024 * 1024;
        if (*rate_kib > 0)
            pace.bytes_per_second = qint64{*rate_kib} * 1024;
        try {
            files.emplace(*site, shape, pace);
        } catch (const std::runtime_error &error) {
            fail(QString::fromUtf8(error.what()));
            return 1;
        }
    }

    if (!parser.isSet(QStringLiteral("quiet"))) {
        std::printf("Quorlen demo course site on %s (%d grades x %d subjects, %d pages of %d "
                    "courses each)\n",
                    qUtf8Printable(site->base_url()), int(site_identifiers::grades().size()),
                    int(site_identifiers::subjects().size()), *pages, *courses);
        if (*video_mib > 0)
            std::printf("Videos of %d MiB\n", *video_mib);
        if (*rate_kib > 0)
            std::printf("Each connection to the videos held to %d KiB/s\n", *rate_kib);
        std::fflush(stdout);
    }

    // The double logs every request for tests; nobody reads this log, so it is emptied
    // now and then to keep a long-running site small.
    using namespace std::chrono_literals;
    int ticks = 0;
    while (!stop_requested) {
        std::this_thread::sleep_for(50ms);
        if (++ticks % 200 == 0)
            site->clear_requests();
    }
    return 0;
}
