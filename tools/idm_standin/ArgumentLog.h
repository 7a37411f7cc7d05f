#pragma once

#include <string>
#include <vector>

// Appends the argument list as one JSON array on a line of its own to the file, UTF-8;
// bytes that are not UTF-8 become U+FFFD. Throws std::runtime_error.
void append_argument_log(const std::string &log_file, const std::vector<std::string> &arguments);
