#include "SilentPort.h"

#include <QByteArray>

using namespace loopback_socket;

SilentPort::SilentPort(quint16 port) : listener_(open_tcp())
{
    port_ = listen(listener_, 4, port);
    server_ = std::thread([this] { serve(); });
}

SilentPort::~SilentPort()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    // A connection of its own wakes the server from accept().
    const Socket wake = open_tcp();
    connect(wake, port_);
    server_.join();
    close(wake);
    close(listener_);
}

std::vector<std::chrono::steady_clock::time_point> SilentPort::connections() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

void SilentPort::serve()
{
    for (;;) {
        const Socket connection = accept(listener_);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) {
                close(connection);
                return;
            }
            connections_.push_back(std::chrono::steady_clock::now());
        }
        // The request is read to the end of its head: closing with unread bytes would
        // reset the connection instead of ending it. A client in the thread that ends the
        // port may never send it (it sends from the event loop, which the port's end holds
        // up), so the wait for it ends with the port.
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n")) {
            if (!readable_within(connection, std::chrono::milliseconds(20))) {
                const std::lock_guard<std::mutex> lock(mutex_);
                if (stopping_)
                    break;
                continue;
            }
            const long count = receive(connection, buffer, sizeof buffer);
            if (count <= 0)
                break;
            request.append(buffer, static_cast<int>(count));
        }
        close(connection);
    }
}
