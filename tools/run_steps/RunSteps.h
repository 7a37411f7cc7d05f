#pragma once

#include "CourseDispatcher.h"
#include "CrawlRun.h"
#include "EventWait.h"

#include <optional>

// A run's asynchronous steps, each taken to its end by running the events until it calls
// back, for the tests that look at one step's result.
namespace run_steps {

template <class Result, class Start>
Result await(Start start)
{
    std::optional<Result> result;
    start([&result](Result answer) { result.emplace(std::move(answer)); });
    run_events_until([&result] { return result.has_value(); });
    return std::move(*result);
}

// get_html: the page at url, as HTML or (flag false) as the video information.
PageReading fetch_page(CourseDispatcher &dispatcher, const QString &url, bool flag = true);
// get_video_url from the first list page.
ListReading read_list(CourseDispatcher &dispatcher, CourseDictionary &courses, const QString &url);
// get_mp4_url, under the title's own file name unless another is given.
CourseOutcome hand_off(CourseDispatcher &dispatcher, const QString &url, const QString &course_id,
                       const QString &title, const QString &path,
                       const std::optional<QString> &file_name = std::nullopt);
// down_message_box, under the title's own file name.
CourseOutcome dispatch_course(CourseDispatcher &dispatcher, const QString &url,
                              const QString &course_id, const QString &title, const QString &path);
// The whole run.
RunTally run_to_end(CrawlRun &run);

} // namespace run_steps
