#pragma once

#include "Catalog.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

// The markup of the catalog's pages, shaped like the real site's: page furniture around
// the few elements the program reads.
namespace site_double::catalog_pages {

// first_page_target is the subject's first list address, for the pager's links.
QByteArray list_page(const QString &first_page_target, int page_index,
                     const QVector<Course> &courses, const std::optional<QString> &pager_value);
QByteArray course_page(const Course &course);
QByteArray play_page(const Course &course, const QString &video_id);
// The video information as the service sends it: a JSON object in parentheses.
QByteArray video_information(const QString &download_url, const QString &video_url);
QByteArray index_page();
QByteArray not_found_page();

} // namespace site_double::catalog_pages
