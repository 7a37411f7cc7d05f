#pragma once

#include "Catalog.h"
#include "SiteIdentifiers.h"

#include <QVector>

namespace site_double {
class CourseSite;
}

// The demo course site's catalog: every grade and subject of the site, each with the same
// number of list pages and courses per page, built the same way on every start.
namespace demo_site {

using site_identifiers::Grade;
using site_identifiers::grades;
using site_identifiers::Subject;
using site_identifiers::subjects;

// Both at least 1.
struct CatalogShape {
    int pages_per_subject = 3;
    int courses_per_page = 4;
};

// The list pages of one grade's subject, newest lesson first as the site lists them.
// Course ids are GUIDs, distinct across the whole site; every course has a description.
// grade_index and subject_index are places in grades() and subjects().
QVector<QVector<site_double::Course>> subject_pages(int grade_index, int subject_index,
                                                    const CatalogShape &shape);

// Puts every grade and subject into the site, with the sample video as every course's
// file.
void fill_site(site_double::CourseSite &site, const CatalogShape &shape);

} // namespace demo_site
