#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

// A TCP relay on 127.0.0.1 in front of a local server, standing in for a long link: every
// chunk it passes on, either way, is held for the one-way delay first, and a new connection
// costs the round trip of its handshake. Chunks keep their order and do not wait for one
// another, so a round trip costs twice the delay and a large answer is not slowed further.
// Runs on its own threads from construction to destruction.
class DelayingRelay {
public:
    // Throws std::runtime_error when no listening socket can be had.
    DelayingRelay(std::uint16_t server_port, std::chrono::milliseconds one_way_delay);
    ~DelayingRelay();
    DelayingRelay(const DelayingRelay &) = delete;
    DelayingRelay &operator=(const DelayingRelay &) = delete;

    std::uint16_t port() const;
    // How many connections clients have opened through it so far.
    int connections() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
