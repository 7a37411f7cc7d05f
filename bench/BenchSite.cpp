/*
 * Fills one loopback site for the benchmarks when instance() is first called, and later calls
 * return that same object. The constructor adds the two subjects, derives the large one's list
 * addresses from the site's base address and joins the smaller one's pages into one course list in
 * page order. Last it sets the sample video's bytes as the site's media.
 */
#include "BenchSite.h"

#include "DemoCatalog.h"
#include "SampleVideo.h"
#include "SiteAddresses.h"

namespace {

// 三年级数学 and 七年级物理.
constexpr int large_grade = 2;
constexpr int large_subject = 1;
constexpr int hand_off_grade = 6;
constexpr int hand_off_subject = 10;

} // namespace

BenchSite &BenchSite::instance()
{
    static BenchSite bench_site;
    return bench_site;
}

BenchSite::BenchSite()
{
    using site_identifiers::grades;
    using site_identifiers::subjects;

    const QString &large_grade_guid = grades().at(large_grade).guid;
    const QString &large_subject_guid = subjects().at(large_subject).guid;
    site_.add_subject(large_grade_guid, large_subject_guid,
                      demo_site::subject_pages(large_grade, large_subject,
                                               {large_subject_pages, courses_per_page}));
    const QString first_page =
        site_addresses::first_list_page(site_.base_url(), large_grade_guid, large_subject_guid);
    large_subject_list_pages_.append(first_page);
    // Starts at 2 because the first address is already in the list: 1 + 49 gives the 50 pages.
    for (int page = 2; page <= large_subject_pages; ++page)
        large_subject_list_pages_.append(site_addresses::further_list_page(first_page, page));

    // 200 / 20 gives 10 pages. The division drops a remainder, so hand_off_courses must stay a
    // multiple of courses_per_page.
    const auto hand_off_pages = demo_site::subject_pages(
        hand_off_grade, hand_off_subject, {hand_off_courses / courses_per_page, courses_per_page});
    site_.add_subject(grades().at(hand_off_grade).guid, subjects().at(hand_off_subject).guid,
                      hand_off_pages);
    for (const auto &page : hand_off_pages)
        hand_off_courses_ += page;

    site_.set_media_bytes(demo_site::sample_video());
}

QString BenchSite::course_page(const site_double::Course &course) const
{
    return site_addresses::course_page(site_.base_url(), course.id);
}
