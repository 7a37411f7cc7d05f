#pragma once

#include "LoopbackSocket.h"

#include <QtGlobal>

#include <atomic>
#include <thread>

// A loopback port whose server takes each connection, reads the request and closes the
// connection without a byte of answer.
class SilentPort {
public:
    SilentPort();
    ~SilentPort();
    SilentPort(const SilentPort &) = delete;
    SilentPort &operator=(const SilentPort &) = delete;

    quint16 port() const { return port_; }

private:
    void serve();

    loopback_socket::Socket listener_;
    quint16 port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread server_;
};
