#pragma once

#include <QCoreApplication>

// The application object of the core's tests. It knows how deeply the event it delivers is
// nested in the delivery of others: an event that the loop itself delivers (a timer, a
// socket's readiness, a queued call) inside another one's delivery was delivered by events
// run from within a step, a wait of the program's own.
class CoreTestApplication : public QCoreApplication {
public:
    CoreTestApplication(int &argc, char **argv) : QCoreApplication(argc, argv) {}

    bool notify(QObject *receiver, QEvent *event) override;

    // How many deliveries are under way, the one asking included; 0 outside any event.
    static int delivery_depth();
};
