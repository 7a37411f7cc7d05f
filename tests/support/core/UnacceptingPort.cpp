#include "UnacceptingPort.h"

#include <QThread>

using namespace loopback_socket;

UnacceptingPort::UnacceptingPort() : listener_(open_tcp())
{
    port_ = listen(listener_, 0);
    for (int i = 0; i < 3; ++i) {
        const Socket filler = open_tcp();
        make_non_blocking(filler);
        // A non-blocking connection is still under way when connect() returns.
        connect(filler, port_);
        fillers_.push_back(filler);
    }
    QThread::msleep(50); // lets the queued handshakes complete
}

UnacceptingPort::~UnacceptingPort()
{
    for (const Socket filler : fillers_)
        close(filler);
    close(listener_);
}
