#include "SummaryTable.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <utility>

namespace {

// The pattern must hold exactly one conversion, and it must take a double. Cells with several
// figures are therefore joined from several calls. Text beyond 255 characters is cut off.
std::string format(const char *pattern, double value)
{
    char text[256];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// The asterisks make a missed goal bold in the rendered table.
std::string verdict(bool met)
{
    return met ? "yes" : "**no**";
}

// Cells are written as they are, without escaping, so a text with a vertical bar or a line break
// would break the table's row.
void row(std::ostream &out, const std::string &measure, const std::string &result,
         const std::string &goal, const std::string &met)
{
    out << "| " << measure << " | " << result << " | " << goal << " | " << met << " |\n";
}

} // namespace

// Progress lines and errors both go to standard error, which leaves standard output to the table,
// so that it can be redirected by itself.
SummaryTable::SummaryTable()
{
    SetOutputStream(&std::cerr);
    SetErrorStream(&std::cerr);
}

// The key is the bare function name, without the suffixes the library adds for options:
// "slow_link_run/iterations:3/manual_time" is stored as "slow_link_run". Aggregate rows such as
// means are passed over. Runs that share a function name overwrite each other, so the last one
// reported remains.
void SummaryTable::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        if (run.run_type == Run::RT_Iteration)
            runs_[run.run_name.function_name] = run;
    }
    // The base class does the printing; without this call no progress would be seen during the
    // run.
    ConsoleReporter::ReportRuns(runs);
}

// The pointer leads into the map and stays valid as long as the entry does. A failed run is
// treated like an absent one, so its partial figures never reach the table.
const benchmark::BenchmarkReporter::Run *SummaryTable::result(const std::string &benchmark) const
{
    const auto found = runs_.find(benchmark);
    if (found == runs_.end() || found->second.error_occurred)
        return nullptr;
    return &found->second;
}

// Gives 0 when the run or the counter is absent. Since 0 would meet every "at most" goal, a row
// has to ask result first and only then judge a counter.
double SummaryTable::counter(const std::string &benchmark, const std::string &name) const
{
    const Run *run = result(benchmark);
    // The default iterator only gives both branches one type. It is never compared or read,
    // because the next line tests run first.
    const auto found = run ? run->counters.find(name) : benchmark::UserCounters::const_iterator();
    return run && found != run->counters.end() ? found->second.value : 0;
}

void SummaryTable::print(std::ostream &out) const
{
    const std::string not_run = "not run or failed";
    out << "| Measure | Result | Goal | Met |\n"
        << "|---|---|---|---|\n";

    if (result("list_crawl")) {
        const double ratio = counter("list_crawl", "ratio");
        row(out,
            format("List crawl of 50 pages x 20 courses (pages of %.0f KB): crawler / bare libcurl "
                   "fetch",
                   counter("list_crawl", "page_kb")),
            format("%.2f", ratio) + format(" (crawler %.1f ms", counter("list_crawl", "crawler_ms"))
                + format(", bare fetch %.1f ms per subject", counter("list_crawl", "bare_ms"))
                + format("; the crawler adds %.2f ms per page)",
                         counter("list_crawl", "overhead_ms_per_page")),
            "<= 2", verdict(ratio <= 2));
    } else {
        row(out, "List crawl: crawler / bare libcurl fetch", not_run, "<= 2", "-");
    }

    if (result("event_loop_hold")) {
        const double gap = counter("event_loop_hold", "longest_gap_ms");
        row(out,
            format("Event loop held at most, during a run of 2 courses whose list and course pages "
                   "take %.1f s",
                   counter("event_loop_hold", "slowest_wait_ms") / 1e3)
                + " and whose first download manager keeps running as long",
            format("%.1f ms", gap) + format(" (run %.1f s)", counter("event_loop_hold", "run_s")),
            "<= 100 ms", verdict(gap <= 100));
    } else {
        row(out, "Event loop held at most during a slow run", not_run, "<= 100 ms", "-");
    }

    for (const auto &[benchmark, pages] :
         {std::pair{"event_loop_hold_hostile_pages",
                    "four hostile list pages at the page reader's size cap"},
          {"event_loop_hold_real_pages",
           "the four largest real documentation pages as list pages"}}) {
        if (const Run *run = result(benchmark)) {
            const double longest = counter(benchmark, "longest_stretch_ms");
            std::string figure = format("%.1f ms", longest)
                + format(" (median of the runs %.1f ms)", counter(benchmark, "median_longest_ms"));
            if (!run->report_label.empty())
                figure += "; " + run->report_label;
            row(out,
                std::string("Event loop held at most, during a run through the window with ")
                    + pages,
                figure, "<= 50 ms", verdict(longest <= 50));
        } else {
            row(out, std::string("Event loop held at most, with ") + pages, not_run, "<= 50 ms",
                "-");
        }
    }

    if (result("secure_connect_hold")) {
        const double gap = counter("secure_connect_hold", "longest_gap_ms");
        row(out,
            "Event loop held at most while a session opens its first secure connection (HTTPS "
            "on loopback, a fresh session each time)",
            format("%.1f ms", gap), "<= 50 ms", verdict(gap <= 50));
    } else {
        row(out, "Event loop held at most while a session opens its first secure connection",
            not_run, "<= 50 ms", "-");
    }

    if (result("close_during_slow_fetch")) {
        const double slowest = counter("close_during_slow_fetch", "slowest_close_to_end_ms");
        row(out, "From a close during a fetch of 20 s to the end of the process",
            format("%.0f ms", counter("close_during_slow_fetch", "close_to_end_ms"))
                + format(" median, %.0f ms at most", slowest),
            "<= 1 s", verdict(slowest <= 1000));
    } else {
        row(out, "From a close during a fetch of 20 s to the end of the process", not_run, "<= 1 s",
            "-");
    }

    if (result("event_loop_hold_during_outage")) {
        const double longest = counter("event_loop_hold_during_outage", "longest_stretch_ms");
        row(out,
            "Event loop held at most, during a run through the window that waits out an outage "
            "of its first list page (two lost connections, pauses of 1 s and 3 s)",
            format("%.1f ms", longest)
                + format(" (median of the runs %.1f ms)",
                         counter("event_loop_hold_during_outage", "median_longest_ms")),
            "<= 50 ms", verdict(longest <= 50));
    } else {
        row(out, "Event loop held at most, during a run that waits out an outage", not_run,
            "<= 50 ms", "-");
    }
    if (result("close_during_outage")) {
        const double slowest = counter("close_during_outage", "slowest_close_to_end_ms");
        row(out,
            "From a close during an outage (the run in its retry pause) to the end of the "
            "process",
            format("%.0f ms", counter("close_during_outage", "close_to_end_ms"))
                + format(" median, %.0f ms at most", slowest),
            "<= 1 s", verdict(slowest <= 1000));
    } else {
        row(out, "From a close during an outage to the end of the process", not_run, "<= 1 s", "-");
    }

    row(out,
        "Run of a subject of 20 courses over a 50 ms round trip, pauses 0 (list, then each "
        "course's 3 fetches and hand-off)",
        result("slow_link_run") ? format("%.2f s", counter("slow_link_run", "run_s"))
                + format(", %.0f connections", counter("slow_link_run", "connections"))
                + format(" for %.0f requests", counter("slow_link_run", "requests"))
                                : not_run,
        "-", "-");

    if (result("hand_off")) {
        const double per_course = counter("hand_off", "ms_per_course");
        row(out, "Hand-off per course, pauses 0, download manager that exits at once (200 courses)",
            format("%.2f ms", per_course), "<= 5 ms", verdict(per_course <= 5));
    } else {
        row(out, "Hand-off per course", not_run, "<= 5 ms", "-");
    }
    row(out, "- of it: the download manager's process start (QProcess, as the hand-off does it)",
        result("hand_off") ? format("%.2f ms", counter("hand_off", "process_start_ms")) : not_run,
        "-", "-");
    row(out, "- of it: course page, play page and video information by bare libcurl fetch",
        result("hand_off") ? format("%.2f ms", counter("hand_off", "bare_fetches_ms")) : not_run,
        "-", "-");

    if (const Run *parse = result("html_parse")) {
        const double bytes = counter("html_parse", "page_bytes") * double(parse->iterations);
        const double cpu_rate = bytes / parse->cpu_accumulated_time / 1e6;
        const double wall_rate = bytes / parse->real_accumulated_time / 1e6;
        std::string figure =
            format("%.1f MB/s CPU time", cpu_rate) + format(" (%.1f MB/s wall)", wall_rate);
        if (const Run *gumbo = result("gumbo_parse_alone"))
            figure += format("; gumbo alone %.1f MB/s CPU time",
                             counter("gumbo_parse_alone", "page_bytes") * double(gumbo->iterations)
                                 / gumbo->cpu_accumulated_time / 1e6);
        row(out,
            format("HTML parse + course-link query + attributes, list page of %.2f MB",
                   counter("html_parse", "page_bytes") / 1e6),
            figure, ">= 50 MB/s", verdict(cpu_rate >= 50));
    } else {
        row(out, "HTML parse + course-link query + attributes", not_run, ">= 50 MB/s", "-");
    }

    row(out,
        "Page reader + queries over gumbo alone (same options), list page, median of "
        "rounds side by side",
        result("html_parse_over_gumbo")
            ? format("%.3f", counter("html_parse_over_gumbo", "median_ratio"))
            : not_run,
        "<= 1.15",
        result("html_parse_over_gumbo")
            ? verdict(counter("html_parse_over_gumbo", "median_ratio") <= 1.15)
            : "-");

    if (const Run *hostile = result("hostile_pages")) {
        const double worst = counter("hostile_pages", "worst_seconds");
        row(out, "Slowest hostile page up to 64 MiB, read or refused as the fetcher does",
            format("%.2f s (", worst) + hostile->report_label + ")", "<= 2 s", verdict(worst <= 2));
    } else {
        row(out, "Slowest hostile page up to 64 MiB, read or refused as the fetcher does", not_run,
            "<= 2 s", "-");
    }

    if (const Run *lookup = result("record_lookup")) {
        const double per_lookup_ms =
            lookup->real_accumulated_time * 1e3 / double(lookup->iterations);
        const double growth = counter("record_lookup", "peak_growth_mb");
        const double ids = counter("record_lookup", "ids_mb");
        row(out,
            format("Record lookup (exist_id, id absent), ydown.txt of 100,000 lines (%.1f MB): "
                   "time per lookup, and peak memory above the process's before the first",
                   counter("record_lookup", "record_mb")),
            format("%.4f ms, ", per_lookup_ms) + format("%.1f MB", growth)
                + format(" (the ids take %.1f MB; ", ids)
                + format("the first lookup, which reads the record, %.1f ms)",
                         counter("record_lookup", "first_lookup_ms")),
            "<= 0.1 ms, memory <= the ids'", verdict(per_lookup_ms <= 0.1 && growth <= ids));
    } else {
        row(out, "Record lookup (exist_id), 100,000 lines", not_run, "<= 0.1 ms", "-");
    }

    if (result("startup")) {
        const double to_shown = counter("startup", "to_shown_ms");
        row(out, "Start-up, process start to window shown (offscreen), median of 20",
            format("%.0f ms", to_shown)
                + format(" (whole process with exit %.0f ms",
                         counter("startup", "whole_process_ms"))
                + format(", peak memory %.1f MB)", counter("startup", "max_rss_mb")),
            "<= 150 ms", verdict(to_shown <= 150));
    } else {
        row(out, "Start-up to window shown", not_run, "<= 150 ms", "-");
    }

    if (result("crawl_memory")) {
        const double peak = counter("crawl_memory", "max_rss_mb");
        row(out,
            "Peak memory (max RSS): window shown, list crawl of 1,000 courses into the dictionary",
            format("%.1f MB", peak), "<= 60 MB", verdict(peak <= 60));
    } else {
        row(out, "Peak memory after a crawl of 1,000 courses", not_run, "<= 60 MB", "-");
    }

    if (result("downloader_throughput")) {
        const double ratio = counter("downloader_throughput", "ratio");
        row(out,
            format("Downloader, one file of %.0f MB on loopback, whole process: time / curl's",
                   counter("downloader_throughput", "file_mb")),
            format("%.3f", ratio)
                + format(" (downloader %.0f MB/s",
                         counter("downloader_throughput", "downloader_mb_s"))
                + format(", curl %.0f MB/s", counter("downloader_throughput", "curl_mb_s"))
                + format("; processor time %.2f s",
                         counter("downloader_throughput", "downloader_cpu_s"))
                + format(" against %.2f s; median of 3 each, in turn)",
                         counter("downloader_throughput", "curl_cpu_s")),
            "<= 1.10", verdict(ratio <= 1.10));
    } else {
        row(out, "Downloader, one large file: time / curl's", not_run, "<= 1.10", "-");
    }

    if (result("downloader_memory")) {
        const double small = counter("downloader_memory", "small_rss_mb");
        const double large = counter("downloader_memory", "large_rss_mb");
        row(out, "Downloader's peak memory (max RSS), headless worker: 16 MiB file, 512 MiB file",
            format("%.1f MB, ", small) + format("%.1f MB", large), "flat: within 2 MB",
            verdict(large - small <= 2));
    } else {
        row(out, "Downloader's peak memory, 16 MiB and 512 MiB file", not_run, "flat", "-");
    }

    if (result("worker_queue")) {
        const double small = counter("worker_queue", "small_cpu_s");
        const double large = counter("worker_queue", "large_cpu_s");
        const double ratio = counter("worker_queue", "per_job_ratio");
        row(out,
            "Downloader's worker, headless, processor time for a queue of 1,000 / 10,000 tiny "
            "waiting jobs on loopback",
            format("%.2f s / ", small) + format("%.2f s", large)
                + format(" (per job %.2f ms / ", small) + format("%.2f ms", large / 10)
                + format("; 10,000's per job / 1,000's %.2f)", ratio),
            "per job: 10,000 within 2x of 1,000", verdict(ratio <= 2));
    } else {
        row(out, "Downloader's worker, queue of 1,000 / 10,000 tiny jobs", not_run,
            "per job within 2x", "-");
    }

    if (result("downloader_hand_off")) {
        const double with_downloader = counter("downloader_hand_off", "downloader_ms");
        const double with_standin = counter("downloader_hand_off", "standin_ms");
        row(out,
            "Hand-off per course, pauses 0, 50 courses: downloader picked as IDM / IDM stand-in "
            "(which downloads the small demo video itself)",
            format("%.2f ms / ", with_downloader) + format("%.2f ms", with_standin),
            "downloader <= stand-in", verdict(with_downloader <= with_standin));
    } else {
        row(out, "Hand-off per course: downloader / stand-in", not_run, "downloader <= stand-in",
            "-");
    }

    const std::string window_measure =
        "Downloader's window, one job's change (its row, the totals, the repaint): 100 jobs, "
        "10,000 jobs";
    if (result("downloader_window_row_change")) {
        const double few = counter("downloader_window_row_change", "few_us");
        const double many = counter("downloader_window_row_change", "many_us");
        row(out, window_measure, format("%.1f us, ", few) + format("%.1f us", many),
            "flat: within 1.5 times", verdict(many <= 1.5 * few));
    } else {
        row(out, window_measure, not_run, "flat: within 1.5 times", "-");
    }
}
