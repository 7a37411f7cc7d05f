#pragma once

#include <QString>

// Every address the program fetches or links to, built on the configured bases by plain
// concatenation: identifiers and hrefs go in exactly as given.
namespace site_addresses {

QString first_list_page(const QString &course_site_base, const QString &grade_guid,
                        const QString &subject_guid);
QString further_list_page(const QString &first_list_page, int page_number);
QString course_page(const QString &course_site_base, const QString &course_id);
QString play_page(const QString &course_site_base, const QString &play_href);
QString video_information(const QString &video_service_base, const QString &video_id);
QString site_index(const QString &course_site_base);

} // namespace site_addresses
