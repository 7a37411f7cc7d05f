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
        if (reading_)
            shut_down(*reading_);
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
            reading_ = connection;
            connections_.push_back(std::chrono::steady_clock::now());
        }
        // The request is read to the end of its head: closing with unread bytes would
        // reset the connection instead of ending it.
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n")) {
            const long count = receive(connection, buffer, sizeof buffer);
            if (count <= 0)
                break;
            request.append(buffer, static_cast<int>(count));
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            reading_.reset();
        }
        close(connection);
    }
}
