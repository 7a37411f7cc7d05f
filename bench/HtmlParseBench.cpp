// Parse and query throughput on a list page of about 1 MB, the way the list crawler reads
// a page: the page reader (decode, parse within the limits), find the course links, read
// their title and href. The same page through gumbo alone, with the options the document
// uses, shows how much of the time is the parser's.
#include "CatalogPages.h"
#include "DemoCatalog.h"
#include "DocumentParseOptions.h"
#include "HtmlDocument.h"
#include "HtmlPageReader.h"
#include "Median.h"

#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <chrono>
#include <variant>

namespace {

// 900 course cards of the demo catalog on one list page: about 1 MB of UTF-8.
const QByteArray &large_list_page()
{
    static const QByteArray page = [] {
        const auto courses = demo_site::subject_pages(2, 1, {1, 900}).first();
        return site_double::catalog_pages::list_page(QStringLiteral("/?OrderBy=new"), 1, courses,
                                                     QStringLiteral("1"));
    }();
    return page;
}

// What the fetcher does with a fetched body, and what the list crawler asks of the page.
std::size_t read_and_query(const QByteArray &body)
{
    static const ElementCondition course_link =
        ElementCondition::attribute_equals("class", "j-hrf wrap");
    const HtmlPageReading reading = read_html_page(body);
    const auto *document = std::get_if<HtmlDocument>(&reading);
    if (!document)
        return 0;
    const auto course_links = document->find_all("a", course_link);
    for (const HtmlElement &link : course_links) {
        benchmark::DoNotOptimize(link.attribute("title"));
        benchmark::DoNotOptimize(link.attribute("href"));
    }
    return course_links.size();
}

void gumbo_alone(const QByteArray &page)
{
    GumboOutput *output = gumbo_parse_with_options(&document_parse_options(), page.constData(),
                                                   static_cast<size_t>(page.size()));
    benchmark::DoNotOptimize(output);
    gumbo_destroy_output(output);
}

void html_parse(benchmark::State &state)
{
    std::size_t links = 0;
    for (auto _ : state)
        links = read_and_query(large_list_page());
    if (links != 900)
        state.SkipWithError("the course links were not all found");
    state.SetBytesProcessed(state.iterations() * large_list_page().size());
    state.counters["page_bytes"] = large_list_page().size();
}

void gumbo_parse_alone(benchmark::State &state)
{
    const QByteArray &page = large_list_page();
    for (auto _ : state)
        gumbo_alone(page);
    state.SetBytesProcessed(state.iterations() * page.size());
    state.counters["page_bytes"] = page.size();
}

// The two side by side, round after round in turn, so that a busy moment of a shared
// machine weighs on both alike: the median over the rounds of (reader + queries) / (gumbo
// alone).
void html_parse_over_gumbo(benchmark::State &state)
{
    using clock = std::chrono::steady_clock;
    const QByteArray &page = large_list_page();
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto start = clock::now();
        benchmark::DoNotOptimize(read_and_query(page));
        const auto wrapped = clock::now();
        gumbo_alone(page);
        const auto alone = clock::now();
        ratios.push_back(std::chrono::duration<double>(wrapped - start).count()
                         / std::chrono::duration<double>(alone - wrapped).count());
    }
    state.counters["median_ratio"] = median(ratios);
    state.counters["rounds"] = static_cast<double>(ratios.size());
}

} // namespace

BENCHMARK(html_parse)->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK(gumbo_parse_alone)->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK(html_parse_over_gumbo)->Iterations(60)->Unit(benchmark::kMillisecond);
