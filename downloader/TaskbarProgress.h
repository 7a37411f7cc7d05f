#pragma once

#include <QAbstractNativeEventFilter>

#include <optional>

class QWidget;
struct ITaskbarList3;

// The progress shown on a window's taskbar button on Windows (ITaskbarList3): Qt's own
// Windows extras are not part of the Qt built for this program. What was last shown is shown
// again whenever Windows makes the button anew (Explorer restarted, say).
class TaskbarProgress : public QAbstractNativeEventFilter {
public:
    explicit TaskbarProgress(QWidget *window);
    ~TaskbarProgress() override;
    TaskbarProgress(const TaskbarProgress &) = delete;
    TaskbarProgress &operator=(const TaskbarProgress &) = delete;

    // While videos are still to come: the bar at percent (moving without one, while no
    // length is known). A failed video colours the bar as an error, also once the rest is
    // done; with nothing to come and nothing failed, the button shows no bar.
    void show(std::optional<int> percent, bool unfinished, bool failed);

    bool nativeEventFilter(const QByteArray &type, void *message, long *result) override;

private:
    enum class Look { None, Bar, Moving, Error };

    void apply();

    QWidget *window_;
    // The message Windows sends a window once its taskbar button is there.
    const unsigned int button_created_;
    ITaskbarList3 *taskbar_ = nullptr;
    Look look_ = Look::None;
    int percent_ = 0;
};
