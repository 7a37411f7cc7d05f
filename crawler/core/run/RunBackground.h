#pragma once

#include <QPointer>
#include <QThreadPool>
#include <QVector>

class QProcess;

// What the runs leave to the program rather than to a run or to the window, which both go
// before the program ends: the threads that work off the event loop's thread, and the
// download managers that a run let go while their programs still ran. The program hands one
// down from its start and never destroys it: a pool's destructor waits for its work (a page
// parsed for a run that a close ended, wanted by nobody: such work holds nothing but its own
// input, its result and the link back, which drops the result once the run is gone), and a
// QProcess destroyed kills its program, the user's download manager.
class RunBackground {
public:
    RunBackground() = default;
    RunBackground(const RunBackground &) = delete;
    RunBackground &operator=(const RunBackground &) = delete;

    QThreadPool &pool() { return pool_; }

    // Keeps a download manager that no run waits for any more until its program ends by
    // itself.
    void let_go(QProcess *download_manager);

private:
    QThreadPool pool_;
    QVector<QPointer<QProcess>> let_go_;
};
