#include "TakeJob.h"

#include "IdmCommandLine.h"
#include "JobQueue.h"
#include "WorkerLock.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <stdexcept>

namespace {

void tell_user(const QString &message)
{
    const QByteArray line = (QStringLiteral("自带下载器：") + message + '\n').toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace

QString worker_program()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/" QUORLEN_DOWNLOADER_WORKER);
}

bool ensure_worker(const QString &queue_folder, const QString &program)
{
    if (worker_is_running(queue_folder))
        return true;
    QStringList arguments;
    if (qEnvironmentVariableIntValue("QUORLEN_DOWNLOADER_HEADLESS") == 1)
        arguments.append(QStringLiteral("--headless"));
    QProcess worker;
    worker.setProgram(program);
    worker.setArguments(arguments);
    // The worker outlives its caller and has nothing to say on a console: it must not hold
    // on to the caller's output, which whoever started the caller may be reading to its end.
    worker.setStandardInputFile(QProcess::nullDevice());
    worker.setStandardOutputFile(QProcess::nullDevice());
    worker.setStandardErrorFile(QProcess::nullDevice());
    // Two callers may both start one; the second finds the lock taken and ends.
    return worker.startDetached();
}

int take_job(const QStringList &idm_arguments)
{
    DownloadJob job;
    try {
        job = job_from_idm_arguments(idm_arguments);
    } catch (const std::invalid_argument &refusal) {
        tell_user(QString::fromStdString(refusal.what()));
        return 2;
    }
    const JobQueue queue(JobQueue::default_folder());
    try {
        queue.add(job);
    } catch (const std::runtime_error &error) {
        tell_user(QString::fromStdString(error.what()));
        return 1;
    }
    // The job is stored before the worker is looked for: a worker that is just ending reads
    // the queue once more after it let go of its lock, and finds it.
    if (!ensure_worker(queue.folder())) {
        tell_user(
            QStringLiteral("任务已加入队列，但无法启动下载：%1。双击 IDMan.exe 可以继续下载。")
                .arg(QCoreApplication::applicationFilePath()));
        return 1;
    }
    return 0;
}
