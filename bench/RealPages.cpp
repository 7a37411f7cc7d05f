// quorlen-real-pages: reads every HTML file named on standard input, one path a line,
// through the program's own page reader (read_html_page), and each once more through the
// parser alone with the same options; prints files, bytes, refusals (those for the size cap
// apart, as the reader's reason says), the slowest file and both rates. bench/real-pages
// feeds it the pages of a few Debian documentation packages.
#include "DocumentParseOptions.h"
#include "HtmlPageReader.h"

#include <gumbo.h>

#include <QByteArray>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <variant>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void parse_alone(const QByteArray &page)
{
    GumboOutput *output = gumbo_parse_with_options(&document_parse_options(), page.constData(),
                                                   static_cast<std::size_t>(page.size()));
    gumbo_destroy_output(output);
}

} // namespace

int main()
{
    long long files = 0, refused_below_cap = 0, refused_above_cap = 0;
    double bytes = 0;
    double reader_seconds = 0, parser_seconds = 0, slowest_seconds = 0;
    std::string slowest_file;
    for (std::string path; std::getline(std::cin, path);) {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            continue;
        }
        const QByteArray body = file.readAll();
        ++files;
        bytes += static_cast<double>(body.size());

        auto start = Clock::now();
        const HtmlPageReading reading = read_html_page(body);
        const double seconds = seconds_since(start);
        reader_seconds += seconds;
        if (seconds > slowest_seconds) {
            slowest_seconds = seconds;
            slowest_file = path;
        }
        if (const auto *refusal = std::get_if<PageRefusal>(&reading)) {
            const bool above_cap = refusal->reason == PageRefusal::Reason::TooLarge;
            ++(above_cap ? refused_above_cap : refused_below_cap);
            std::printf("refused%s: %s (%lld bytes): %s\n", above_cap ? " above the cap" : "",
                        path.c_str(), static_cast<long long>(body.size()),
                        refusal->text().toStdString().c_str());
        }

        start = Clock::now();
        parse_alone(body);
        parser_seconds += seconds_since(start);
    }
    std::printf("files: %lld, bytes: %.1f MB\n", files, bytes / 1e6);
    std::printf("refused below the cap: %lld, above it: %lld\n", refused_below_cap,
                refused_above_cap);
    std::printf("slowest file: %s, %.3f s\n", slowest_file.c_str(), slowest_seconds);
    std::printf("page reader: %.1f MB/s; parser alone: %.1f MB/s; reader / parser time: %.3f\n",
                bytes / reader_seconds / 1e6, bytes / parser_seconds / 1e6,
                reader_seconds / parser_seconds);
    return refused_below_cap == 0 ? 0 : 1;
}
