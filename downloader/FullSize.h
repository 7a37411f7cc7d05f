#pragma once

#include <QString>

class QFile;

// Gives an open file its whole length on the disk at once, so that a disk without the room
// says so now rather than when the last bytes come: the file system's own reservation where
// it has one (posix_fallocate), else a resize, which on Windows' NTFS reserves the room too.
// Returns the system's reason when it cannot, empty when the file has its length.
QString give_full_size(QFile &file, qint64 size);
