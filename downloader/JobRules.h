#pragma once

#include <QString>

// The rules every job meets, whether it came on IDMan.exe's command line or was read back
// from a file in the queue, which anyone who can write to the user's folders can change.
// Each throws std::invalid_argument with a message for the user.

// An http or https address.
void check_job_url(const QString &url);
// A name of a file in the job's folder, not a path: no folder in it, and not "." or "..".
void check_job_file_name(const QString &file_name);
