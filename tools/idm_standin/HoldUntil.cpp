#include "HoldUntil.h"

#include <chrono>
#include <filesystem>
#include <thread>

void hold_until_file_exists(const std::string &path)
{
    const std::filesystem::path file = std::filesystem::u8path(path);
    while (!std::filesystem::exists(file))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}
