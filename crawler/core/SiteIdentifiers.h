#pragma once

#include <QString>
#include <QVector>

// The course site's own identifiers of its grades and subjects, as its list addresses
// carry them.
namespace site_identifiers {

struct Grade {
    QString name; // "一年级" to "九年级"
    QString guid;
};

struct Subject {
    QString name; // "语文", "数学", ...
    QString guid;
};

// The nine grades, first grade first.
const QVector<Grade> &grades();
// The fourteen subjects, in the site's order.
const QVector<Subject> &subjects();

} // namespace site_identifiers
