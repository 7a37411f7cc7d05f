#include "UnacceptingPort.h"

#include <gtest/gtest.h>

#include <QThread>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
using native_socket = SOCKET;
using socket_length = int;
void close_socket(std::uintptr_t socket)
{
    closesocket(static_cast<SOCKET>(socket));
}
void make_non_blocking(std::uintptr_t socket)
{
    u_long on = 1;
    ioctlsocket(static_cast<SOCKET>(socket), FIONBIO, &on);
}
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
    static const WinsockUse winsock;
}
#else
using native_socket = int;
using socket_length = socklen_t;
void close_socket(std::uintptr_t socket)
{
    close(static_cast<int>(socket));
}
void make_non_blocking(std::uintptr_t socket)
{
    fcntl(static_cast<int>(socket), F_SETFL, O_NONBLOCK);
}
void start_sockets() {}
#endif

native_socket native(std::uintptr_t socket)
{
    return static_cast<native_socket>(socket);
}

std::uintptr_t tcp_socket()
{
    start_sockets();
    return static_cast<std::uintptr_t>(socket(AF_INET, SOCK_STREAM, 0));
}

} // namespace

UnacceptingPort::UnacceptingPort() : listener_(tcp_socket())
{
    const native_socket listener = native(listener_);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socket_length length = sizeof address;
    EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), length), 0);
    EXPECT_EQ(getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
    EXPECT_EQ(listen(listener, 0), 0);
    port_ = ntohs(address.sin_port);
    for (int i = 0; i < 3; ++i) {
        const std::uintptr_t filler = tcp_socket();
        make_non_blocking(filler);
        // A non-blocking connection is still under way when connect() returns.
        (void)connect(native(filler), reinterpret_cast<sockaddr *>(&address), sizeof address);
        fillers_.push_back(filler);
    }
    QThread::msleep(50); // lets the queued handshakes complete
}

UnacceptingPort::~UnacceptingPort()
{
    for (std::uintptr_t filler : fillers_)
        close_socket(filler);
    close_socket(listener_);
}
