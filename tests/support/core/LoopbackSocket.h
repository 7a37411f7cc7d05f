#pragma once

#include <QtGlobal>

#include <chrono>
#include <cstdint>

// The few calls on TCP sockets of the loopback interface that the port helpers of the
// tests make, over the platform's sockets API.
namespace loopback_socket {

// A socket handle as the system has it: an unsigned pointer-sized number on Windows.
using Socket = std::uintptr_t;

Socket open_tcp();
void close(Socket socket);
void make_non_blocking(Socket socket);
// Binds to 127.0.0.1 at port (a free one for 0), listens with the given queue length and
// answers the port.
quint16 listen(Socket socket, int backlog, quint16 port = 0);
// Connects to 127.0.0.1 at port; on a non-blocking socket this only starts the connection.
void connect(Socket socket, quint16 port);
Socket accept(Socket listener);
// What recv() answers: the count of bytes read, 0 at the end, negative on failure.
long receive(Socket socket, char *buffer, int size);
// Whether the socket has bytes (or its end) to receive within wait.
bool readable_within(Socket socket, std::chrono::milliseconds wait);

} // namespace loopback_socket
