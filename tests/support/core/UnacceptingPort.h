#pragma once

#include <QtGlobal>

#include <cstdint>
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
    // A socket handle as the system has it: an unsigned pointer-sized number on Windows.
    using Socket = std::uintptr_t;

    Socket listener_;
    std::vector<Socket> fillers_;
    quint16 port_ = 0;
};
