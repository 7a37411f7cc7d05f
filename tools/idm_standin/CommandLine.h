#pragma once

#include <string>
#include <vector>

// The program's arguments, without its own name, in UTF-8. Windows hands main() its
// arguments in the ANSI code page, which has no room for Chinese text on most machines, so
// there they are read from the wide command line instead.
std::vector<std::string> utf8_arguments(int argc, char **argv);
