/*
 * Wraps the system's TCP calls for the loopback address, with the differences between Winsock and
 * POSIX kept behind one handle type. A server goes through open_tcp(), listen(), accept() and
 * receive(), a client through open_tcp() and connect(). On Windows open_tcp() also starts Winsock,
 * so it must come before the other calls. A Socket is a bare number that nothing closes by itself:
 * whoever opened or accepted one hands it to close().
 */
#include "LoopbackSocket.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace loopback_socket {

namespace {

#ifdef _WIN32
using native_socket = SOCKET;
using socket_length = int;
// Sockets need Winsock started, once; the cleanup comes at exit.
struct WinsockUse {
    WinsockUse()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~WinsockUse() { WSACleanup(); }
};
void start_sockets()
{
    // Made on the first call only, even when threads race for it.
    static const WinsockUse winsock;
}
#else
using native_socket = int;
using socket_length = socklen_t;
void start_sockets() {}
#endif

// On POSIX a failed call's -1 becomes the largest Socket value and turns back into -1 here.
native_socket native(Socket socket)
{
    return static_cast<native_socket>(socket);
}

sockaddr_in loopback_address(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

} // namespace

Socket open_tcp()
{
    start_sockets();
    return static_cast<Socket>(::socket(AF_INET, SOCK_STREAM, 0));
}

void close(Socket socket)
{
#ifdef _WIN32
    closesocket(native(socket));
#else
    ::close(native(socket));
#endif
}

void make_non_blocking(Socket socket)
{
#ifdef _WIN32
    u_long on = 1;
    ioctlsocket(native(socket), FIONBIO, &on);
#else
    fcntl(native(socket), F_SETFL, O_NONBLOCK);
#endif
}

quint16 listen(Socket socket, int backlog, quint16 port)
{
#ifndef _WIN32
    // A port given back by a server that just ended still has connections in TIME_WAIT.
    const int on = 1;
    if (port != 0)
        setsockopt(native(socket), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
#endif
    sockaddr_in address = loopback_address(port);
    socket_length length = sizeof address;
    // A failed EXPECT marks the test as failed but does not stop it, so the steps after it still
    // run.
    EXPECT_EQ(::bind(native(socket), reinterpret_cast<sockaddr *>(&address), length), 0);
    // For port 0 the system picks the port in bind(), so address holds the real one only after
    // this call.
    EXPECT_EQ(::getsockname(native(socket), reinterpret_cast<sockaddr *>(&address), &length), 0);
    EXPECT_EQ(::listen(native(socket), backlog), 0);
    return ntohs(address.sin_port);
}

void connect(Socket socket, quint16 port)
{
    // A non-blocking socket reports failure while its connection is still under way, so the result
    // below is dropped.
    const sockaddr_in address = loopback_address(port);
    (void)::connect(native(socket), reinterpret_cast<const sockaddr *>(&address), sizeof address);
}

Socket accept(Socket listener)
{
    return static_cast<Socket>(::accept(native(listener), nullptr, nullptr));
}

long receive(Socket socket, char *buffer, int size)
{
    return static_cast<long>(::recv(native(socket), buffer, size, 0));
}

// A time-out (0 from select) and a failure (-1) both answer false.
bool readable_within(Socket socket, std::chrono::milliseconds wait)
{
    fd_set sockets;
    FD_ZERO(&sockets);
    FD_SET(native(socket), &sockets);
    timeval limit{};
    limit.tv_sec = static_cast<long>(wait.count() / 1000);
    // Only the part below a second, in microseconds: 1500 ms give 1 s and 500000.
    limit.tv_usec = static_cast<long>(wait.count() % 1000 * 1000);
    // The first argument is the highest socket plus one on POSIX; Windows ignores it.
    return ::select(static_cast<int>(native(socket)) + 1, &sockets, nullptr, nullptr, &limit) > 0;
}

} // namespace loopback_socket
