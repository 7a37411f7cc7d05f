#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Notices that the window holding a widget was closed. A run goes on inside the click
// handler, so a close would otherwise only hide the window while the run goes on handing
// courses to the download manager unseen.
class WindowCloseWatch : public QObject {
    Q_OBJECT
public:
    // Watches the window of widget; with no widget there is no window to close.
    explicit WindowCloseWatch(QWidget *widget);

    bool window_closed() const { return window_closed_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> window_;
    bool window_closed_ = false;
};
