#pragma once

#include "LoopbackSocket.h"

#include <QtGlobal>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

// A loopback port whose server takes each connection, reads the request and closes the
// connection without a byte of answer: a server that cannot be reached, seen from a client.
class SilentPort {
public:
    // Port 0 takes a free port; a given one may be that of a server that just ended.
    explicit SilentPort(quint16 port = 0);
    ~SilentPort();
    SilentPort(const SilentPort &) = delete;
    SilentPort &operator=(const SilentPort &) = delete;

    quint16 port() const { return port_; }
    // When each connection came, in order.
    std::vector<std::chrono::steady_clock::time_point> connections() const;

private:
    void serve();

    loopback_socket::Socket listener_;
    quint16 port_ = 0;
    mutable std::mutex mutex_;
    bool stopping_ = false;
    std::vector<std::chrono::steady_clock::time_point> connections_;
    std::thread server_;
};
