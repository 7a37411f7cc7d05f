#include "CourseOutcome.h"

bool ends_run(CourseTrouble trouble)
{
    switch (trouble) {
    case CourseTrouble::RecordUnreadable:
    case CourseTrouble::RecordUnwritable:
    case CourseTrouble::DownloadManagerUnstartable:
    case CourseTrouble::SiteGone:
        return true;
    case CourseTrouble::None:
    case CourseTrouble::NotResolved:
    case CourseTrouble::PageUnreadable:
    // It says why of this video alone, and the next may be taken.
    case CourseTrouble::DownloaderRefused:
        return false;
    }
    return false;
}
