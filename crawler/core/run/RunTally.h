/*
 * Counts course results by kind and adds one tally to another.
 */
#pragma once

#include "CourseOutcome.h"

#include <QString>

// How many courses of a run ended each way.
struct RunTally {
    int handed_off = 0;
    int skipped = 0;
    int failed = 0;

    void count(CourseResult result)
    {
        // The conditional yields the counter itself, so ++ changes the member; a result neither
        // HandedOff nor Skipped counts as failed.
        ++(result == CourseResult::HandedOff     ? handed_off
               : result == CourseResult::Skipped ? skipped
                                                 : failed);
    }
    RunTally &operator+=(const RunTally &other)
    {
        handed_off += other.handed_off;
        skipped += other.skipped;
        failed += other.failed;
        return *this;
    }
};
