#pragma once

#include <QStringList>

// What the downloader does when called as IDM is: it puts the job in the queue, makes sure a
// worker is working on the queue (starting one, detached, when none is), and ends at once.
// Messages for the user go to standard error. Returns the exit status.
int take_job(const QStringList &idm_arguments);

// The worker's program, beside this one.
QString worker_program();

// Starts a worker for the queue, detached, unless one is working on it; whether it shows its
// window follows QUORLEN_DOWNLOADER_HEADLESS. False when it cannot be started.
bool ensure_worker(const QString &queue_folder, const QString &program = worker_program());
