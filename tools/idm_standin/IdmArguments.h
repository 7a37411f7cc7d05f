#pragma once

#include <string>
#include <vector>

// What IDM's command line asks for: "/d URL /p folder /f file /n /a", switches in any
// order and of either letter case.
struct IdmArguments {
    std::string url;
    std::string folder;
    std::string file_name;
    bool quiet = false; // /n
    bool add_to_queue = false; // /a

    // Throws std::invalid_argument with a message for the user.
    static IdmArguments parse(const std::vector<std::string> &arguments);
};
