// Parse and query throughput on a list page of about 1 MB, the way the list crawler reads
// a page: parse, find the course links, read their title and href. The same page through
// gumbo alone shows how much of the time is the parser's.
#include "CatalogPages.h"
#include "DemoCatalog.h"
#include "HtmlDocument.h"

#include <benchmark/benchmark.h>

#include <gumbo.h>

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

void html_parse(benchmark::State &state)
{
    const QString page = QString::fromUtf8(large_list_page());
    const ElementCondition course_link = ElementCondition::attribute_equals("class", "j-hrf wrap");
    std::size_t links = 0;
    for (auto _ : state) {
        const HtmlDocument document = HtmlDocument::parse(page);
        const auto course_links = document.find_all("a", course_link);
        for (const HtmlElement &link : course_links) {
            benchmark::DoNotOptimize(link.attribute("title"));
            benchmark::DoNotOptimize(link.attribute("href"));
        }
        links = course_links.size();
    }
    if (links != 900)
        state.SkipWithError("the course links were not all found");
    state.SetBytesProcessed(state.iterations() * large_list_page().size());
    state.counters["page_bytes"] = large_list_page().size();
}

void gumbo_parse_alone(benchmark::State &state)
{
    const QByteArray &page = large_list_page();
    for (auto _ : state) {
        GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, page.constData(),
                                                       static_cast<size_t>(page.size()));
        benchmark::DoNotOptimize(output);
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
    state.SetBytesProcessed(state.iterations() * page.size());
    state.counters["page_bytes"] = page.size();
}

} // namespace

BENCHMARK(html_parse)->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK(gumbo_parse_alone)->MinTime(2)->Unit(benchmark::kMillisecond);
