#pragma once

#include "DownloadJob.h"

#include <QStringList>

// IDM's command line as Quorlen gives it: "/d URL /p folder /f file /n /a", switches in any
// order and of either letter case; /n and /a (quiet, into the queue) are what this
// downloader always does. Returns the job it asks for, its folder made absolute. Throws
// std::invalid_argument with a message for the user.
DownloadJob job_from_idm_arguments(const QStringList &arguments);
