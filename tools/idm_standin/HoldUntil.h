#pragma once

#include <chrono>
#include <string>

// Returns once a file exists at path (UTF-8), or once limit has passed. IDM started while it
// is not yet running is IDM itself and keeps running; the stand-in does the same for as long
// as a test wants, but never outlives a test that crashed before it made the file.
void hold_until_file_exists(const std::string &path, std::chrono::seconds limit);
