#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>

// Shows Google Benchmark's own lines on standard error as the run goes, keeps every
// result, and at the end prints the one table of figures and goals that
// docs/benchmarks.md records.
class SummaryTable : public benchmark::ConsoleReporter {
public:
    SummaryTable();

    void ReportRuns(const std::vector<Run> &runs) override;

    // Markdown, ready to be pasted into docs/benchmarks.md.
    void print(std::ostream &out) const;

private:
    // The benchmark's result, or nothing when it did not run or failed.
    const Run *result(const std::string &benchmark) const;
    double counter(const std::string &benchmark, const std::string &name) const;

    std::map<std::string, Run> runs_;
};
