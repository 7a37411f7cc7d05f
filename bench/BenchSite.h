#pragma once

#include "Catalog.h"
#include "CourseSite.h"
#include "SiteSettings.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The one demo course site of a benchmark run, on loopback. It holds two subjects of the demo catalog: a large one for
// the list crawl and a smaller one whose courses are handed off.
class BenchSite {
public:
    static constexpr int large_subject_pages = 50;
    static constexpr int courses_per_page = 20;
    static constexpr int hand_off_courses = 200;

    // Started at the first call.
    static BenchSite &instance();

    site_double::CourseSite &site() { return site_; }
    // The site as both addresses of a run.
    SiteSettings settings() const { return {site_.base_url(), site_.base_url()}; }
    // The large subject's 50 list addresses, the first one first.
    const QStringList &large_subject_list_pages() const { return large_subject_list_pages_; }
    // The 200 courses of the hand-off subject, in list order.
    const QVector<site_double::Course> &hand_off_subject_courses() const
    {
        return hand_off_courses_;
    }
    QString course_page(const site_double::Course &course) const;

private:
    BenchSite();

    site_double::CourseSite site_;
    QStringList large_subject_list_pages_;
    QVector<site_double::Course> hand_off_courses_;
};
