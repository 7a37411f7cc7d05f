#pragma once

#include <QString>

class QFile;

// The two steps that make a finished download survive a crash or a power cut: the file's
// bytes on the disk before it takes its name, and a rename that never replaces a file.

// Writes what the system still holds of file's bytes to the disk. False when it cannot.
bool sync_to_disk(QFile &file);

struct RenameResult {
    enum class Kind { Renamed, NameTaken, Failed };
    Kind kind;
    // The system's reason when it failed.
    QString error;
};

// Gives the file at from the name to, in the same folder, in one step that fails when a
// file of that name exists, also one that appeared a moment before. Qt's QFile::rename is
// no use here: when the system's rename fails it copies the file over the target.
RenameResult rename_without_replacing(const QString &from, const QString &to);
