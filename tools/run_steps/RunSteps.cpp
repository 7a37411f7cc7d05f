/*
 * Turns the callback-style steps of a course run into blocking calls. Each function starts its
 * step inside await, which runs the thread's events until the callback delivers a value and then
 * returns that value. The lambdas can capture arguments by reference because await does not return
 * before then. There is no time limit: a step that never calls back keeps its caller waiting.
 */
#include "RunSteps.h"

#include "VideoFileName.h"

namespace run_steps {

PageReading fetch_page(CourseDispatcher &dispatcher, const QString &url, bool flag)
{
    return await<PageReading>([&](std::function<void(PageReading)> then) {
        dispatcher.pages().get_html<PageReading>(
            url, flag,
            [](PageReading &&page, const std::optional<ErrorPage> &) { return std::move(page); },
            std::move(then));
    });
}

ListReading read_list(CourseDispatcher &dispatcher, CourseDictionary &courses, const QString &url)
{
    return await<ListReading>([&](const std::function<void(ListReading)> &then) {
        dispatcher.lists().get_video_url(courses, url, 1, then);
    });
}

CourseOutcome hand_off(CourseDispatcher &dispatcher, const QString &url, const QString &course_id,
                       const QString &title, const QString &path,
                       const std::optional<QString> &file_name)
{
    return await<CourseOutcome>([&](std::function<void(CourseOutcome)> then) {
        // The title must yield a file name even when file_name is given, since value_or's argument
        // is evaluated either way.
        dispatcher.hand_off().get_mp4_url(url, course_id, title, path,
                                          file_name.value_or(*video_file_name(title)),
                                          std::move(then));
    });
}

CourseOutcome dispatch_course(CourseDispatcher &dispatcher, const QString &url,
                              const QString &course_id, const QString &title, const QString &path)
{
    return await<CourseOutcome>([&](const std::function<void(CourseOutcome)> &then) {
        dispatcher.down_message_box(url, course_id, title, path, *video_file_name(title), then);
    });
}

RunTally run_to_end(CrawlRun &run)
{
    return await<RunTally>([&](const std::function<void(RunTally)> &then) {
        // Captures then by value: the function it refers to is a temporary that ends when start
        // returns, while the run may report later.
        run.start([then](const RunTally &tally) { then(tally); });
    });
}

} // namespace run_steps
