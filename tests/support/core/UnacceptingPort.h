#pragma once

#include "LoopbackSocket.h"

#include <QtGlobal>

#include <vector>

// A loopback port whose listener never accepts and whose queue is full, so that a further
// connection attempt waits until the client gives up.
class UnacceptingPort {
public:
    UnacceptingPort();
    ~UnacceptingPort();
    UnacceptingPort(const UnacceptingPort &) = delete;
    UnacceptingPort &operator=(const UnacceptingPort &) = delete;

    quint16 port() const { return port_; }

private:
    loopback_socket::Socket listener_;
    std::vector<loopback_socket::Socket> fillers_;
    quint16 port_ = 0;
};
