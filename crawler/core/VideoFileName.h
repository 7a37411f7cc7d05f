#pragma once

#include <QString>

// The name under which a course's video is saved: the title and ".mp4", made a name that the
// system's file systems accept and that keeps the video inside the subject folder. The record
// keeps the title as read; only the file name changes.
//
// Everywhere: "/", "\" and control characters become "_", and the title is cut at a whole
// character where the name would pass 255 bytes of UTF-8 (ext4 and most Linux file systems).
// On Windows: the characters that no Windows name may hold (: * ? " < > |; a ":" would put
// the video into a stream of another file) become "_", the title loses its trailing dots and
// blanks, a title that Windows takes for a device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to
// LPT9, also with an extension) gets a leading "_", and the limit is 255 UTF-16 code units
// (NTFS, exFAT).
QString video_file_name(const QString &title);
