// The program with its window shown, crawling one subject's whole course list into a
// course dictionary, as a run does before its first hand-off. Reports the peak memory of
// the process after the crawl (peak_rss_kib).
//
// Usage: quorlen_bench_crawl_probe <first list page address> <expected course count>
// Exits 0 when the dictionary holds the expected number of courses.
#include "ProbeReport.h"

#include "CourseDictionary.h"
#include "CourseDispatcher.h"
#include "ModalAnswerer.h"
#include "Quorlen.h"
#include "RunSteps.h"
#include "SiteSettings.h"
#include "WindowRunHost.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: quorlen_bench_crawl_probe <first list page> <course count>\n");
        return 2;
    }
    const SiteSettings settings = SiteSettings::load(QCoreApplication::applicationDirPath());
    RunBackground background;
    Quorlen window(settings, background);
    window.show();
    QCoreApplication::processEvents();

    WindowRunHost window_host(window.btn_down);
    CourseDispatcher dispatcher(QDir::tempPath(), QString(), settings, window_host, background);
    CourseDictionary dict_course;
    // A box would wait for a user; answered at once, it fails the probe instead.
    const ModalAnswerer boxes;
    run_steps::read_list(dispatcher, dict_course, arguments.at(1));
    if (!boxes.box_texts().isEmpty()) {
        std::fprintf(stderr, "message box: %s\n", qUtf8Printable(boxes.box_texts().first()));
        return 1;
    }
    if (dict_course.size() != arguments.at(2).toInt()) {
        std::fprintf(stderr, "crawled %d courses, expected %s\n", dict_course.size(),
                     qUtf8Printable(arguments.at(2)));
        return 1;
    }
    probe_report::write("peak_rss_kib", probe_report::peak_rss_kib());
    return 0;
}
