/*
 * Generates the catalog by walking every pair of grade and subject and handing the list pages of
 * each to the site, followed by one video for all courses. Nothing is random: ids are hashes of
 * names and texts follow from the indexes, so equal shapes give equal catalogs. Lesson numbers
 * count down while the pages fill up, which puts the highest number first.
 */
#include "DemoCatalog.h"

#include "CourseSite.h"
#include "LessonTexts.h"
#include "SampleVideo.h"

#include <QUuid>

namespace demo_site {

namespace {

// Name-based GUIDs keep every id the same from one start to the next, so that a record
// file written against the demo site stays meaningful.
QString site_guid(const QString &name)
{
    static const QUuid demo_namespace(QStringLiteral("{6f1c2a4e-3b57-4d8e-9a0b-2c7d5e8f9a13}"));
    return QUuid::createUuidV5(demo_namespace, name).toString(QUuid::WithoutBraces);
}

} // namespace

QVector<QVector<site_double::Course>> subject_pages(int grade_index, int subject_index,
                                                    const CatalogShape &shape)
{
    const Grade &grade = grades().at(grade_index);
    const Subject &subject = subjects().at(subject_index);
    const int lessons = shape.pages_per_subject * shape.courses_per_page;
    QVector<QVector<site_double::Course>> pages(shape.pages_per_subject);
    for (int place = 0; place < lessons; ++place) {
        // With 3 pages of 4 courses, place 0 is lesson 12 on page 0 and place 11 is lesson 1 on
        // page 2.
        const int lesson = lessons - place;
        const QString course_id =
            site_guid(grade.guid + '/' + subject.guid + '/' + QString::number(lesson)).toUpper();
        site_double::Course course;
        course.id = course_id;
        course.title = lesson_title(grade_index, subject_index, lesson);
        // Hashed from the upper-case course id, so a change to the form of that id changes the
        // video id as well.
        course.video_id = site_guid(QStringLiteral("video/") + course_id);
        course.description = lesson_description(grade_index, subject_index, lesson);
        pages[place / shape.courses_per_page].append(course);
    }
    return pages;
}

void fill_site(site_double::CourseSite &site, const CatalogShape &shape)
{
    for (int grade_index = 0; grade_index < grades().size(); ++grade_index) {
        for (int subject_index = 0; subject_index < subjects().size(); ++subject_index)
            site.add_subject(grades().at(grade_index).guid, subjects().at(subject_index).guid,
                             subject_pages(grade_index, subject_index, shape));
    }
    site.set_media_bytes(sample_video());
}

} // namespace demo_site
