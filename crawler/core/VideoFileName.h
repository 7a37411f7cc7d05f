#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The names under which courses' videos are saved: the title, a number where a subject has
// the title more than once, and ".mp4", made a name that the system's file systems accept and
// that keeps the video inside the subject folder. The record keeps the title as read; only the
// file name changes.
//
// Everywhere: "/", "\" and control characters become "_", and the title is cut (at a whole
// character) where the name would pass its room: 255 bytes of UTF-8 (ext4 and most Linux file
// systems). On Windows: the characters that no Windows name may hold (: * ? " < > |; a ":"
// would put the video into a stream of another file) become "_", the title loses its trailing
// dots and blanks, a title that Windows takes for a device (CON, PRN, AUX, NUL, COM1 to COM9,
// LPT1 to LPT9, also with an extension) gets a leading "_", and the room is 255 UTF-16 code
// units (NTFS, exFAT), less where the folder is deep (file_name_room).

// The room of a name in units of the system's limit: UTF-16 code units on Windows, bytes of
// UTF-8 elsewhere.
constexpr int longest_file_name = 255;

// The room for a video's name in folder: longest_file_name, and on Windows no more than keeps
// folder, a separator and the name within 259 characters, the longest path that Windows takes
// while long paths are not enabled. folder is taken as written: give it absolute.
int file_name_room(const QString &folder);

// The name of a course's video: the title, " (number)" from number 2 on, and ".mp4", within
// room. Answers nothing when room cannot hold the number, ".mp4" and the first character of
// the title.
std::optional<QString> video_file_name(const QString &title, int number = 1,
                                       int room = longest_file_name);

// The names of one subject's videos, in the order of its list, all within room: a name met
// again, also one that only cleaning, cutting or (on Windows) letter case made equal, gets
// " (2)", " (3)" and so on, so that no two courses share a file and each keeps its name from
// run to run. Answers nothing when room cannot hold one of them: the folder is too deep.
std::optional<QStringList> subject_video_file_names(const QStringList &titles, int room);
