/*
 * Writes one record per call by opening the file in append mode, so earlier records stay.
 */
#include "ArgumentLog.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

void append_argument_log(const std::string &log_file, const std::vector<std::string> &arguments)
{
    // An indent of -1 keeps the array on one line, and line breaks inside an argument are escaped,
    // so one line is one call.
    const std::string line =
        nlohmann::json(arguments).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
        + '\n';
    std::ofstream log(std::filesystem::u8path(log_file), std::ios::binary | std::ios::app);
    // Flushed before the check, so that a failed write shows in the stream's state.
    log << line << std::flush;
    if (!log)
        throw std::runtime_error("cannot write the argument log " + log_file + ": "
                                 + std::strerror(errno));
}
