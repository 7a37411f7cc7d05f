#pragma once

#include <QByteArray>
#include <QString>

class QFileDevice;

// The steps that make a file survive a crash or a power cut: its bytes on the disk before
// it takes its name, the folder's entry of that name on the disk too, and a rename that
// never replaces a file.

// Writes what the system still holds of file's bytes to the disk. False when it cannot.
bool sync_to_disk(QFileDevice &file);

// Writes the folder's entries (a name just given or taken) to the disk. False when it cannot.
bool sync_folder(const QString &folder);

// Puts bytes at path, replacing what is there, so that the file on the disk is either the
// whole of bytes or what it was before: every write and the flush are checked and the bytes
// synced before the file takes the name, since QSaveFile::commit() gives the name even when
// its own flush failed (a full disk then leaves an empty file). Returns the system's reason
// when it fails, empty when the file is written.
QString write_whole_file(const QString &path, const QByteArray &bytes);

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
