#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

// A benchmark must never stop at a modal box: while the guard lives, every box that
// opens is closed at once and its text kept, so that the benchmark can report it as a
// failure instead of hanging.
class MessageBoxGuard : public QObject {
public:
    MessageBoxGuard();

    const QStringList &texts() const { return texts_; }

private:
    void close_active_box();

    QStringList texts_;
    QTimer poll_;
};
