#pragma once

#include <string>

// Returns once a file exists at path (UTF-8). IDM started while it is not yet running is
// IDM itself and keeps running; the stand-in does the same for as long as a test wants.
void hold_until_file_exists(const std::string &path);
