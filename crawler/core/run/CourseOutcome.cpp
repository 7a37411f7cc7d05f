#include "CourseOutcome.h"

bool ends_run(CourseTrouble trouble)
{
    switch (trouble) {
    case CourseTrouble::RecordUnreadable:
    case CourseTrouble::RecordUnwritable:
    case CourseTrouble::DownloadManagerUnstartable:
        return true;
    case CourseTrouble::None:
    case CourseTrouble::NotResolved:
    case CourseTrouble::PageUnreadable:
        return false;
    }
    return false;
}
