#pragma once

#include <QString>

// What the demo site says about a lesson: its title and the description on its card,
// varied the way a real course site's editors write them (blanks, full-width punctuation,
// brackets of several kinds).
namespace demo_site {

// grade_index and subject_index are places in grades() and subjects(); lesson is the
// lesson's number in its subject, from 1. Titles differ for different lesson numbers of
// one subject.
QString lesson_title(int grade_index, int subject_index, int lesson);
QString lesson_description(int grade_index, int subject_index, int lesson);

} // namespace demo_site
