#pragma once

#include "CannedAnswer.h"
#include "Fault.h"

#include <string>

namespace httplib {
struct Response;
}

// Turns what the double means to send into a cpp-httplib response. Every body goes out
// through a content provider of known length, which cpp-httplib never compresses, so the
// client gets exactly the bytes given.
namespace site_double {

class StopSignal;

void write_answer(httplib::Response &response, const CannedAnswer &answer);

// Never-answer blocks here until stop is raised; the other faults do their harm while
// cpp-httplib sends the body, and give up when stop is raised.
void write_fault(httplib::Response &response, const Fault &fault, const std::string &target,
                 const StopSignal &stop);

} // namespace site_double
