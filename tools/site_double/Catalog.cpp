/*
 * Works out what the site answers for a request target from the subjects, courses and media bytes
 * it holds. The answer method tries the index, list, course, play, video information and media
 * addresses in turn and gives nothing when none fits, which leaves the 404 to the caller.
 * target_of builds addresses from the same prefixes that answer takes apart, so the two stay in
 * step. Both go through video_id, which settles the id of a course that has none of its own.
 */
#include "Catalog.h"

#include "CatalogPages.h"

#include <QRegularExpression>

namespace site_double {

namespace {

const QString course_page_prefix = QStringLiteral("/Course/CourseDirectory/");
const QString play_page_prefix = QStringLiteral("/Course/Play/");
const QString video_information_prefix = QStringLiteral("/Home/GetVideo/");
const QString media_prefix = QStringLiteral("/media/");
const QString media_suffix = QStringLiteral(".mp4");

// The rest of target after prefix, when target starts with it.
std::optional<QString> after(const QString &target, const QString &prefix)
{
    if (!target.startsWith(prefix))
        return std::nullopt;
    // The rest runs to the end of the target, any query included.
    return target.mid(prefix.size());
}

} // namespace

Catalog::Catalog(QString base_url)
    : base_url_(std::move(base_url)), media_bytes_("quorlen lesson video bytes\n")
{
}

// Courses are also indexed by id for their own pages. That index is only added to: a course left
// out of the new pages still answers at its own address, and a repeated id takes the latest data.
// The pager value is reset here, so a set_pager_value has to come after this call.
void Catalog::add_subject(const QString &grade_guid, const QString &subject_guid,
                          const QVector<QVector<Course>> &pages)
{
    Subject &subject = subjects_[{grade_guid, subject_guid}];
    subject.pages = pages;
    subject.pager_value = QString::number(pages.size());
    for (const QVector<Course> &page : pages) {
        for (const Course &course : page)
            courses_.insert(course.id, course);
    }
}

void Catalog::set_pager_value(const QString &grade_guid, const QString &subject_guid,
                              const std::optional<QString> &data_maxpages)
{
    // A subject not added yet is created here with no pages, so its lists are empty but carry this
    // pager value.
    subjects_[{grade_guid, subject_guid}].pager_value = data_maxpages;
}

void Catalog::set_media_bytes(const QByteArray &bytes)
{
    media_bytes_ = bytes;
}

// The id is derived even for a course the catalog does not hold: "12" gives "vid-12".
QString Catalog::video_id(const QString &course_id) const
{
    const auto course = courses_.constFind(course_id);
    if (course != courses_.cend() && !course->video_id.isEmpty())
        return course->video_id;
    return QStringLiteral("vid-") + course_id;
}

QString Catalog::target_of(const QString &course_id, CoursePiece piece) const
{
    switch (piece) {
    case CoursePiece::CoursePage:
        return course_page_prefix + course_id;
    case CoursePiece::PlayPage:
        return play_page_prefix + course_id;
    case CoursePiece::VideoInformation:
        return video_information_prefix + video_id(course_id);
    case CoursePiece::Media:
        return media_prefix + video_id(course_id) + media_suffix;
    }
    // The cases above cover the whole enumeration; this serves only a value outside it.
    return {};
}

std::optional<CannedAnswer> Catalog::answer(const QString &target) const
{
    if (target == QLatin1String("/Course/Index") || target == QLatin1String("/"))
        return CannedAnswer::html(catalog_pages::index_page());
    if (auto page = list_page(target))
        return page;
    if (auto id = after(target, course_page_prefix); id && courses_.contains(*id))
        return CannedAnswer::html(catalog_pages::course_page(courses_.value(*id)));
    if (auto id = after(target, play_page_prefix); id && courses_.contains(*id)) {
        const Course course = courses_.value(*id);
        return CannedAnswer::html(catalog_pages::play_page(course, video_id(course.id)));
    }
    if (auto video = after(target, video_information_prefix); video && has_video(*video))
        return CannedAnswer::json(
            catalog_pages::video_information(base_url_, media_prefix + *video + media_suffix));
    // The suffix is checked before it is cut off: "/media/vid-12.mp4" leaves "vid-12.mp4", then
    // "vid-12". Every known video gets the same bytes.
    if (auto file = after(target, media_prefix);
        file && file->endsWith(media_suffix) && has_video(file->chopped(media_suffix.size()))) {
        CannedAnswer media;
        media.content_type = "video/mp4";
        media.body = media_bytes_;
        return media;
    }
    return std::nullopt;
}

// Any subject's list address is a list page; a subject the catalog does not hold has no
// courses, and a page past the last one is empty.
std::optional<CannedAnswer> Catalog::list_page(const QString &target) const
{
    // Group 1 is the address without its page index, kept for the pager's links. Nine digits at
    // most keep toInt within range; a longer index does not match, so the target is no list page
    // at all.
    static const QRegularExpression list_address(
        QStringLiteral(R"(^(/\?OrderBy=new&gid=([^&]*)&sid=([^&]*))(?:&pageIndex=(\d{1,9}))?$)"));
    const QRegularExpressionMatch match = list_address.match(target);
    if (!match.hasMatch())
        return std::nullopt;

    const Subject subject =
        subjects_.value({match.captured(2), match.captured(3)}, Subject{{}, QStringLiteral("0")});
    // An address without pageIndex is page 1. With three pages, indexes 0 and 4 both give an empty
    // list, while the pager still announces "3".
    const int page_index = match.capturedLength(4) > 0 ? match.captured(4).toInt() : 1;
    const QVector<Course> courses = page_index >= 1 && page_index <= subject.pages.size()
        ? subject.pages.at(page_index - 1)
        : QVector<Course>();
    return CannedAnswer::html(
        catalog_pages::list_page(match.captured(1), page_index, courses, subject.pager_value));
}

bool Catalog::has_video(const QString &video_id) const
{
    // Compares the settled ids, so a course with its own video id is not found under "vid-" and
    // its course id. The parameter hides the method of the same name, hence this->.
    for (const Course &course : courses_) {
        if (this->video_id(course.id) == video_id)
            return true;
    }
    return false;
}

} // namespace site_double
