#pragma once

#include "CannedAnswer.h"

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>

#include <optional>

namespace site_double {

struct Course {
    QString id;
    QString title;
    // The id that the play page gives; empty means "vid-" followed by the course id.
    QString video_id;
    // What the course card of a list page and the course page say about the lesson, as on
    // the real site, whose list pages weigh tens of KB; none by default.
    QString description = {};
};

// The answers the double serves for one course, each replaceable on its own.
enum class CoursePiece { CoursePage, PlayPage, VideoInformation, Media };

// The double's model of the course site: subjects with their list pages, the courses, and
// the videos behind them. It is a plain value; the site guards it against its threads.
class Catalog {
public:
    explicit Catalog(QString base_url);

    // Replaces the subject's pages; each inner list is one list page, page 1 first. The
    // pager announces the number of pages.
    void add_subject(const QString &grade_guid, const QString &subject_guid,
                     const QVector<QVector<Course>> &pages);
    // The pager's "data-maxpages" text on every list page of the subject, whatever it
    // holds; nothing leaves the pager out.
    void set_pager_value(const QString &grade_guid, const QString &subject_guid,
                         const std::optional<QString> &data_maxpages);
    void set_media_bytes(const QByteArray &bytes);

    QString video_id(const QString &course_id) const;
    QString target_of(const QString &course_id, CoursePiece piece) const;

    // The catalog's answer for a request target (path and query), if it has one.
    std::optional<CannedAnswer> answer(const QString &target) const;

private:
    struct Subject {
        QVector<QVector<Course>> pages;
        std::optional<QString> pager_value;
    };
    using SubjectKey = QPair<QString, QString>;

    std::optional<CannedAnswer> list_page(const QString &target) const;
    bool has_video(const QString &video_id) const;

    QString base_url_;
    QHash<SubjectKey, Subject> subjects_;
    QHash<QString, Course> courses_;
    QByteArray media_bytes_;
};

} // namespace site_double
