/*
 * Joins strings into addresses without checking or encoding them. The functions keep no state, and
 * further_list_page extends what first_list_page returned.
 */
#include "SiteAddresses.h"

namespace site_addresses {

QString first_list_page(const QString &course_site_base, const QString &grade_guid,
                        const QString &subject_guid)
{
    return course_site_base + "/?OrderBy=new&gid=" + grade_guid + "&sid=" + subject_guid;
}

// Appends with "&", so the address given must already have its "?"; for page 2 it adds
// "&pageIndex=2".
QString further_list_page(const QString &first_list_page, int page_number)
{
    return first_list_page + "&pageIndex=" + QString::number(page_number);
}

QString course_page(const QString &course_site_base, const QString &course_id)
{
    return course_site_base + "/Course/CourseDirectory/" + course_id;
}

// play_href has to bring its own leading "/", since the bases end without one.
QString play_page(const QString &course_site_base, const QString &play_href)
{
    return course_site_base + play_href;
}

QString video_information(const QString &video_service_base, const QString &video_id)
{
    return video_service_base + "/Home/GetVideo/" + video_id;
}

QString site_index(const QString &course_site_base)
{
    return course_site_base + "/Course/Index";
}

} // namespace site_addresses
