#pragma once

#include "CannedAnswer.h"
#include "Catalog.h"
#include "Fault.h"
#include "VideoFile.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace site_double {

// One request as the double received it.
struct LoggedRequest {
    QByteArray method;
    // Path and query exactly as sent in the request line.
    QString target;
    // Every header field the client sent, names as sent, sorted by name (the server does
    // not keep their order on the wire).
    QList<QPair<QByteArray, QByteArray>> headers;
    // The client's port: the requests of one connection share it.
    int client_port = 0;
    // When the request came, on this process's steady clock.
    std::chrono::steady_clock::time_point arrived;

    bool has_header(const QByteArray &name) const;
    // The first value of the field, the name compared without regard to case.
    QByteArray header(const QByteArray &name) const;
};

// The course site and its video-information service in one HTTP server on 127.0.0.1,
// running on its own threads from construction to destruction. Every method may be called
// from any thread.
//
// For a request target (path and query as sent) it answers, first match wins:
//   1. a fault set with set_fault, or with set_fault_once for the first request only;
//   2. a canned answer set with set_answer or override_course, or a video file set with
//      serve_video;
//   3. the catalog: "/Course/Index", the list pages of every subject (an unknown subject is
//      an empty one), the course page, play page, video information and video file of every
//      course added;
//   4. a 404 page.
// It never compresses a body itself; only canned gzip answers and gzip bombs arrive
// compressed.
class CourseSite {
public:
    // How long a kept-alive connection may go without a request before the site closes it.
    static constexpr int idle_connection_seconds = 5;

    // Port 0 takes a free port. Throws std::runtime_error when the port cannot be bound.
    // Each connection, also one kept alive and idle, occupies one of the workers.
    explicit CourseSite(quint16 port = 0, int workers = 16);
    // Stops at once, also while requests are held back by faults.
    ~CourseSite();
    CourseSite(const CourseSite &) = delete;
    CourseSite &operator=(const CourseSite &) = delete;

    quint16 port() const;
    // "http://127.0.0.1:<port>": the course site base and the video service base at once.
    QString base_url() const;
    // base_url() followed by target.
    QString url(const QString &target) const;

    // Catalog.
    void add_subject(const QString &grade_guid, const QString &subject_guid,
                     const QVector<QVector<Course>> &pages);
    void set_pager_value(const QString &grade_guid, const QString &subject_guid,
                         const std::optional<QString> &data_maxpages);
    // The bytes of every video file; a short text by default.
    void set_media_bytes(const QByteArray &bytes);
    QString video_id(const QString &course_id) const;
    // The address the video information gives for the course's video.
    QString mp4_url(const QString &course_id) const;
    // Where the catalog serves a piece of a course.
    QString target_of(const QString &course_id, CoursePiece piece) const;
    // "/?OrderBy=new&gid=<grade>&sid=<subject>", followed by "&pageIndex=<n>" for a page.
    static QString list_page_target(const QString &grade_guid, const QString &subject_guid,
                                    std::optional<int> page_index = std::nullopt);

    // Canned answers and faults, by exact target.
    void set_answer(const QString &target, const CannedAnswer &answer);
    void override_course(const QString &course_id, CoursePiece piece, const CannedAnswer &answer);
    void set_fault(const QString &target, const Fault &fault);
    // The fault meets the next request for target only; later requests get the answer
    // the target had before, as after a connection lost once.
    void set_fault_once(const QString &target, const Fault &fault);
    // Serves target as a video file, with or without ranges, dropping the connection
    // mid-file as often as asked.
    void serve_video(const QString &target, const VideoFile &video);
    // Serves target as versions of a file: each version is served until it has dropped the
    // connection as often as it asks (drop_times), and then the file is replaced by the
    // next one, as on a server whose file changes while a client is away.
    void serve_changing_video(const QString &target, const QVector<VideoFile> &versions);
    // Removes the answer, video and fault set for target; the catalog answers again.
    void clear_target(const QString &target);

    // Runs action on the double's own thread each time a request for target arrives, before
    // it is answered: the client is still waiting then, so the action happens between two
    // steps of the client, such as two fetches.
    void on_request(const QString &target, const std::function<void()> &action);

    // Once a canned or catalog answer for target has gone out whole, the connection it went
    // out on is closed without a word, as a server closes a kept-alive connection that has
    // gone idle: the client finds it closed only when it next uses it.
    void close_connection_after(const QString &target);
    // From now on every answer says "Connection: close", and a canned or catalog answer has
    // its connection closed once it has gone out whole: no connection carries a second
    // request, so a client never meets one that the site closed while it lay idle. For the
    // tests whose counts of fetches and retries are not about keeping connections.
    void close_every_connection();

    // Request log, in order of arrival.
    QVector<LoggedRequest> requests() const;
    QStringList requested_targets() const;
    // How many connections the logged requests came on.
    int connections() const;
    void clear_requests();

private:
    struct Server;
    std::unique_ptr<Server> server_;
};

} // namespace site_double
