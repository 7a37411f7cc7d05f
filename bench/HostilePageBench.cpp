// Pages shaped to make the HTML parser slow, from 256 KiB up to the fetcher's 64 MiB cap,
// each read the way the fetcher reads a page (read_html_page): refused over the size cap,
// else decoded and parsed within the parser's limits. Every one must be read or refused
// within 2 s. Besides the classic shapes, those that stay legal under the depth limit and
// grow only with the size: nesting just under the limit, then endless unmatched end tags,
// formatting elements re-opened in every block there, elements with attributes just under
// the limit, and tables at that depth.
#include "HostilePages.h"
#include "HtmlPageReader.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <chrono>
#include <cstdio>

namespace {

double seconds_to_read_or_refuse(const QByteArray &body)
{
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(read_html_page(body));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void hostile_pages(benchmark::State &state)
{
    double worst = 0;
    std::string worst_page;
    for (auto _ : state) {
        for (const HostilePageShape &shape : hostile_page_shapes()) {
            for (int size :
                 {256 << 10, 1 << 20, 4 << 20, int(largest_html_page_bytes), 16 << 20, 64 << 20}) {
                QByteArray body = shape.page(size);
                // The page at the cap is exactly as long as the fetcher still reads.
                if (size == int(largest_html_page_bytes))
                    body.truncate(size);
                const double seconds = seconds_to_read_or_refuse(body);
                std::fprintf(stderr, "hostile page %-48s %7.2f MiB %6.2f s\n", shape.name,
                             body.size() / 1048576.0, seconds);
                if (seconds > worst) {
                    worst = seconds;
                    worst_page = std::string(shape.name) + ", "
                        + std::to_string(body.size() / 1048576.0).substr(0, 5) + " MiB";
                }
            }
        }
    }
    state.counters["worst_seconds"] = worst;
    state.SetLabel(worst_page);
}

} // namespace

BENCHMARK(hostile_pages)->Iterations(1)->Unit(benchmark::kSecond);
