// Quorlen's own downloader, for computers without IDM. Quorlen starts it as it starts IDM:
//
//   IDMan.exe /d <address> /p <folder> /f <file name> /n /a
//
// puts the job in the user's download queue and ends at once, after starting the worker
// (the program beside it) when none is working on the queue. Started without arguments, it
// only starts the worker, which shows its window and takes up what the queue holds. This
// program needs nothing but Qt's core: it runs once per video, and starts in milliseconds.
//
// Environment: QUORLEN_DOWNLOADER_HOME, the queue's folder; QUORLEN_DOWNLOADER_HEADLESS=1,
// the worker it starts runs headless.
#include "JobQueue.h"
#include "TakeJob.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    const QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return ensure_worker(JobQueue::default_folder()) ? 0 : 1;
    return take_job(arguments);
}
