/*
 * Reads the switches from left to right into one record, then checks that address, folder and file
 * name were all given. Order does not matter, since nothing is judged incomplete until the list
 * has ended.
 */
#include "IdmArguments.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

namespace {

// The unsigned char parameter keeps bytes above 127, as in UTF-8 text, from reaching tolower as
// negative numbers.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

IdmArguments IdmArguments::parse(const std::vector<std::string> &arguments)
{
    IdmArguments parsed;
    std::set<std::string> seen;
    for (auto argument = arguments.begin(); argument != arguments.end(); ++argument) {
        const std::string name = lower(*argument);
        // Compares lower-case names, so "/D" after "/d" counts as a repeat. Values never get here,
        // so a value may equal a switch.
        if (!seen.insert(name).second)
            throw std::invalid_argument(*argument + " is given twice");

        // Stays null for switches that take no value.
        std::string *value = nullptr;
        if (name == "/d")
            value = &parsed.url;
        else if (name == "/p")
            value = &parsed.folder;
        else if (name == "/f")
            value = &parsed.file_name;
        else if (name == "/n")
            parsed.quiet = true;
        else if (name == "/a")
            parsed.add_to_queue = true;
        else
            throw std::invalid_argument("unknown switch \"" + *argument
                                        + "\" (known: /d URL, /p folder, /f file, /n, /a)");

        // Advancing the loop's own iterator consumes the value: "/d /n" sets the address to "/n"
        // and leaves quiet off.
        if (value) {
            // The value is taken as it stands, even when it begins with "/" like a path.
            if (std::next(argument) == arguments.end())
                throw std::invalid_argument(*argument + " needs a value");
            *value = *++argument;
        }
    }
    // Also catches a switch whose value was given as an empty string.
    if (parsed.url.empty())
        throw std::invalid_argument("no address to download: /d URL is missing");
    if (parsed.folder.empty())
        throw std::invalid_argument("no folder to save into: /p folder is missing");
    if (parsed.file_name.empty())
        throw std::invalid_argument("no file name: /f file is missing");
    return parsed;
}
