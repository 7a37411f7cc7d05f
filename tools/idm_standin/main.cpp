// IDMan stand-in: takes IDM's argument list and downloads the file itself.
//
// Environment, for tests:
//   QUORLEN_IDM_STANDIN_LOG        a file to which the argument list is first appended as
//                                  one JSON array line;
//   QUORLEN_IDM_STANDIN_EXIT_CODE  the exit code after a successful download;
//   QUORLEN_IDM_STANDIN_HOLD_UNTIL a file: after the download, the stand-in keeps running
//                                  until it exists, as IDM does when it was not running,
//                                  but at most hold_limit: a test that crashed leaves no
//                                  stand-in behind for long;
//   QUORLEN_IDM_STANDIN_HOLD_ENDED a file the stand-in makes once its hold has ended: proof
//                                  that it lived until then, that nobody ended it.
#include "ArgumentLog.h"
#include "CommandLine.h"
#include "FileDownload.h"
#include "HoldUntil.h"
#include "IdmArguments.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Longer than any test waits (ctest stops a test after two minutes).
constexpr std::chrono::seconds hold_limit{150};

int exit_code_from_environment()
{
    const char *text = std::getenv("QUORLEN_IDM_STANDIN_EXIT_CODE");
    if (!text)
        return EXIT_SUCCESS;
    try {
        size_t used = 0;
        const int code = std::stoi(text, &used);
        if (used == std::string(text).size())
            return code;
    } catch (const std::logic_error &) {
    }
    throw std::invalid_argument(std::string("QUORLEN_IDM_STANDIN_EXIT_CODE is not a whole number: ")
                                + text);
}

} // namespace

int main(int argc, char **argv)
{
    try {
        const std::vector<std::string> arguments = utf8_arguments(argc, argv);
        if (const char *log_file = std::getenv("QUORLEN_IDM_STANDIN_LOG"))
            append_argument_log(log_file, arguments);
        const int exit_code = exit_code_from_environment();
        const IdmArguments request = IdmArguments::parse(arguments);

        const std::string path = request.folder + "/" + request.file_name;
        const std::uint64_t size = download_file(request.url, path);

        std::cout << "IDMan stand-in: saved " << request.url << " to " << path << " (" << size
                  << " bytes)" << std::endl;
        if (const char *release_file = std::getenv("QUORLEN_IDM_STANDIN_HOLD_UNTIL")) {
            hold_until_file_exists(release_file, hold_limit);
            if (const char *ended_file = std::getenv("QUORLEN_IDM_STANDIN_HOLD_ENDED"))
                std::ofstream(std::filesystem::u8path(ended_file));
        }
        return exit_code;
    } catch (const std::exception &error) {
        std::cerr << "IDMan stand-in: " << error.what() << std::endl;
        return EXIT_FAILURE;
    }
}
