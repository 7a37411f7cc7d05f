#pragma once

#include "CannedAnswer.h"
#include "Fault.h"
#include "VideoFile.h"

#include <optional>
#include <string>

namespace httplib {
struct Response;
}

// Turns what the double means to send into a cpp-httplib response. Every body goes out
// through a content provider of known length, which cpp-httplib never compresses, so the
// client gets exactly the bytes given.
namespace site_double {

class StopSignal;

// What becomes of the connection once an answer has gone out whole: kept alive for the next
// request, or closed without a word (no "Connection: close"), as a server closes a kept-alive
// connection that went idle; the client finds out when it next uses the connection.
enum class AfterAnswer { KeepAlive, Close };

void write_answer(httplib::Response &response, const CannedAnswer &answer,
                  AfterAnswer after = AfterAnswer::KeepAlive);

// The video as video says: from range_from with 206 (416 past the end), or else whole (or,
// when video says so, a 206 of its beginning); drop_now cuts this answer off at
// video.drop_at; busy_now makes it a 503 instead.
void write_video(httplib::Response &response, const VideoFile &video,
                 std::optional<qint64> range_from, bool drop_now, bool busy_now,
                 const StopSignal &stop);

// Never-answer blocks here until stop is raised; the other faults do their harm while
// cpp-httplib sends the body, and give up when stop is raised.
void write_fault(httplib::Response &response, const Fault &fault, const std::string &target,
                 const StopSignal &stop);

} // namespace site_double
