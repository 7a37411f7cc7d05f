#pragma once

#include <QString>

// Why a file could not be written into folder, in words a parent can act on: the disk is
// full (its drive, what is left and the room the write needed), the folder takes no writes
// (which folder), or else the system's own words after a Chinese lead, never those alone.
// needed_bytes is what the write needed (0 when unknown); system_reason what the system said.
QString disk_trouble_text(const QString &folder, qint64 needed_bytes, const QString &system_reason);
