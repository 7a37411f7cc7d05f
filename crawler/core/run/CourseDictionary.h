#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Course id to cleaned course title, in the order of first insertion; storing an id that
// is already present replaces its title and keeps its place.
class CourseDictionary {
public:
    void insert(const QString &course_id, const QString &title)
    {
        if (!titles_.contains(course_id))
            ids_.append(course_id);
        titles_.insert(course_id, title);
    }

    const QStringList &ids() const { return ids_; }
    QString title(const QString &course_id) const { return titles_.value(course_id); }
    bool isEmpty() const { return ids_.isEmpty(); }
    int size() const { return ids_.size(); }

private:
    QStringList ids_;
    QHash<QString, QString> titles_;
};
