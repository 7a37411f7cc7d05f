/*
 * Polls for the file every 20 ms against a steady-clock deadline, so that changes to the system
 * time do not alter the wait.
 */
#include "HoldUntil.h"

#include <filesystem>
#include <thread>

void hold_until_file_exists(const std::string &path, std::chrono::seconds limit)
{
    const std::filesystem::path file = std::filesystem::u8path(path);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}
