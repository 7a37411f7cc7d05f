/*
 * Accepts local TCP connections and passes their bytes to and from a server on the same machine,
 * each chunk late by a fixed delay. One acceptor thread pairs every accepted client with a new
 * server socket and builds a Connection, whose two pipes each run a reader and a writer thread
 * around a queue. Teardown depends on order: the acceptor is stopped first, then the connections
 * are shut down and their threads joined, and only then are the descriptors closed.
 */
#include "DelayingRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Turns off Nagle's algorithm, which could hold small chunks back and add waiting on top of the
// chosen delay.
void set_no_delay(int socket)
{
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// One direction of one connection: a reader that stamps each chunk with the moment it is due,
// and a writer that sends it then. An empty chunk stands for the end of the stream. Nothing
// leaves before the pipe opens.
class DelayedPipe {
public:
    DelayedPipe(int from, int to, std::chrono::milliseconds delay, Clock::time_point opens)
        : from_(from), to_(to), delay_(delay), opens_(opens), reader_([this] { read(); }),
          writer_([this] { write(); })
    {
    }
    // Only joins, so the sockets must already be ending: the reader stops at the end of the stream
    // or an error, the writer at the empty chunk or a failed send.
    ~DelayedPipe()
    {
        reader_.join();
        writer_.join();
    }
    DelayedPipe(const DelayedPipe &) = delete;
    DelayedPipe &operator=(const DelayedPipe &) = delete;

private:
    struct Chunk {
        Clock::time_point due;
        std::string bytes;
    };

    void read()
    {
        char buffer[65536];
        for (;;) {
            const ssize_t got = recv(from_, buffer, sizeof buffer, 0);
            // End of stream and error both become an empty chunk, queued behind the data so that
            // the writer sends everything before it. Due times never go backwards, since one
            // reader stamps them from a steady clock, so the front of the queue is the earliest.
            // With a 50 ms delay and a pipe opening at 100 ms, bytes read at 1 ms are due at 150
            // ms, and bytes read at 130 ms at 180 ms.
            push({std::max(Clock::now(), opens_) + delay_,
                  got > 0 ? std::string(buffer, got) : std::string()});
            if (got <= 0)
                return;
        }
    }

    void write()
    {
        for (;;) {
            Chunk chunk;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                arrived_.wait(lock, [this] { return !chunks_.empty(); });
                chunk = std::move(chunks_.front());
                chunks_.pop_front();
            }
            // Sleeps without the lock, so the reader can go on stamping chunks. The moment is
            // absolute: with a 50 ms delay, chunks read at 10 and 11 ms leave at 60 and 61 ms, not
            // one delay after another.
            std::this_thread::sleep_until(chunk.due);
            if (chunk.bytes.empty()) {
                // Closes only the sending half, so the opposite direction can still finish its
                // answer.
                shutdown(to_, SHUT_WR);
                return;
            }
            for (std::size_t sent = 0; sent < chunk.bytes.size();) {
                // send may take only part of a chunk, hence the loop. MSG_NOSIGNAL turns a
                // vanished peer into an error return instead of a SIGPIPE that would end the
                // process.
                const ssize_t n =
                    send(to_, chunk.bytes.data() + sent, chunk.bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) {
                    // The other side is gone: so is what this direction still had to pass on.
                    shutdown(from_, SHUT_RD);
                    return;
                }
                sent += static_cast<std::size_t>(n);
            }
        }
    }

    void push(Chunk chunk)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            chunks_.push_back(std::move(chunk));
        }
        arrived_.notify_one();
    }

    int from_;
    int to_;
    std::chrono::milliseconds delay_;
    Clock::time_point opens_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Chunk> chunks_;
    // The threads are declared last because members are initialised in that order, and both use
    // the queue, the mutex and the times as soon as they start.
    std::thread reader_;
    std::thread writer_;
};

// The kernel completes the client's handshake with the relay at once; on a long link it takes
// a round trip before the client's first bytes can leave. So the client's side sends nothing
// on before that round trip has passed since the connection was accepted.
struct Connection {
    Connection(int client, int server, std::chrono::milliseconds delay)
        : client(client), server(server), upstream(client, server, delay, Clock::now() + 2 * delay),
          downstream(server, client, delay, Clock::now())
    {
    }
    ~Connection()
    {
        // Runs before the pipes' destructors and wakes readers blocked in recv, without which
        // their joins would wait for the peers. The descriptors stay open here, so their numbers
        // cannot be reused while a thread still holds them.
        shutdown(client, SHUT_RDWR);
        shutdown(server, SHUT_RDWR);
    }
    int client;
    int server;
    DelayedPipe upstream;
    DelayedPipe downstream;
};

} // namespace

struct DelayingRelay::State {
    int listener = -1;
    std::uint16_t port = 0;
    std::uint16_t server_port = 0;
    std::chrono::milliseconds delay{};
    // Atomic because connections() reads it from the caller's thread while the acceptor counts.
    std::atomic<int> accepted{0};
    std::mutex mutex;
    std::vector<std::unique_ptr<Connection>> connections;
    std::vector<int> sockets;
    std::thread acceptor;

    void accept_connections()
    {
        for (;;) {
            // Shutting down the listener in the destructor makes accept fail, which ends this
            // loop.
            const int client = accept(listener, nullptr, nullptr);
            if (client < 0)
                return;
            const int server = socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in address = loopback(server_port);
            if (server < 0
                || connect(server, reinterpret_cast<const sockaddr *>(&address), sizeof address)
                    != 0) {
                close(client);
                if (server >= 0)
                    close(server);
                continue;
            }
            set_no_delay(client);
            set_no_delay(server);
            ++accepted;
            const std::lock_guard<std::mutex> lock(mutex);
            sockets.push_back(client);
            sockets.push_back(server);
            connections.push_back(std::make_unique<Connection>(client, server, delay));
        }
    }
};

DelayingRelay::DelayingRelay(std::uint16_t server_port, std::chrono::milliseconds one_way_delay)
    : state_(std::make_unique<State>())
{
    state_->server_port = server_port;
    state_->delay = one_way_delay;
    state_->listener = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the kernel pick a free port; getsockname then reads back which one it was.
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (state_->listener < 0
        || bind(state_->listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || listen(state_->listener, 64) != 0
        || getsockname(state_->listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (state_->listener >= 0)
            close(state_->listener);
        throw std::runtime_error("the relay cannot listen");
    }
    state_->port = ntohs(address.sin_port);
    state_->acceptor = std::thread([state = state_.get()] { state->accept_connections(); });
}

DelayingRelay::~DelayingRelay()
{
    shutdown(state_->listener, SHUT_RDWR);
    // Once the acceptor has been joined nothing can add to the lists, so they are used below
    // without the lock.
    state_->acceptor.join();
    close(state_->listener);
    // Ending the connections ends their threads; the sockets are closed once none uses them.
    state_->connections.clear();
    for (const int socket : state_->sockets)
        close(socket);
}

std::uint16_t DelayingRelay::port() const
{
    return state_->port;
}

int DelayingRelay::connections() const
{
    return state_->accepted;
}
