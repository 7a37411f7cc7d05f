#pragma once

#include <cstdint>
#include <string>

// Downloads url into the file at path (UTF-8), following redirects; an answer with a
// status of 400 or more is a failure. Nothing is left behind on failure. Returns the number
// of bytes saved; throws std::runtime_error with a message for the user.
std::uint64_t download_file(const std::string &url, const std::string &path);
