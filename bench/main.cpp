// quorlen-bench: every benchmark of this folder in one run, against the demo catalog on
// loopback, then one table of figures and goals on standard output. Google Benchmark's
// options (--benchmark_filter=...) work as usual.
#include "SummaryTable.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace {

std::string load_average()
{
    double load[3] = {};
    if (getloadavg(load, 3) != 3)
        return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    // The list crawler lets window events run, so a QApplication must exist; the start-up
    // probes inherit the headless platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const std::string load_before = load_average();
    SummaryTable table;
    benchmark::RunSpecifiedBenchmarks(&table);
    benchmark::Shutdown();

    std::cout << "\nQuorlen benchmarks: " << sysconf(_SC_NPROCESSORS_ONLN)
              << " cores; load average (1, 5, 15 min) " << load_before << " before, "
              << load_average() << " after\n\n";
    table.print(std::cout);
    return 0;
}
