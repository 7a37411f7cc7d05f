#include "CourseSite.h"

#include "CatalogPages.h"
#include "ReplyWriter.h"
#include "StopSignal.h"

#include <httplib.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <variant>

namespace site_double {

namespace {

// Header fields that cpp-httplib adds to a request itself.
bool is_added_by_server(const std::string &name)
{
    // Left in the log, these would make has_header report fields that the client never sent.
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR"
        || name == "LOCAL_PORT";
}

LoggedRequest logged(const httplib::Request &request)
{
    LoggedRequest entry;
    entry.method = QByteArray::fromStdString(request.method);
    entry.target = QString::fromStdString(request.target);
    entry.client_port = request.remote_port;
    // A steady clock, so that differences between entries hold even if the system time is changed.
    entry.arrived = std::chrono::steady_clock::now();
    // The headers are a multimap: a field sent twice gives two entries.
    for (const auto &[name, value] : request.headers) {
        if (!is_added_by_server(name))
            entry.headers.append(
                {QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
    }
    return entry;
}

// "bytes=<offset>-" gives the offset; any other range, or none, gives nothing.
// "Range: bytes=<offset>-" or "bytes=<offset>-<last>": where the range starts, and how many
// bytes it holds when it says.
struct AskedRange {
    qint64 from = 0;
    std::optional<qint64> length;
};

std::optional<AskedRange> asked_range(const QByteArray &range)
{
    const int dash = range.indexOf('-');
    if (!range.startsWith("bytes=") || dash < 0)
        return std::nullopt;
    bool ok = false;
    AskedRange asked;
    asked.from = range.mid(6, dash - 6).toLongLong(&ok);
    if (!ok || asked.from < 0)
        return std::nullopt;
    if (dash + 1 < range.size()) {
        const qint64 last = range.mid(dash + 1).toLongLong(&ok);
        if (!ok || last < asked.from)
            return std::nullopt;
        asked.length = last - asked.from + 1;
    }
    return asked;
}

} // namespace

bool LoggedRequest::has_header(const QByteArray &name) const
{
    for (const auto &field : headers) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Gives the first field of that name, in any letter case. An absent field and an empty one look
// the same here; has_header tells them apart.
QByteArray LoggedRequest::header(const QByteArray &name) const
{
    for (const auto &field : headers) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return field.second;
    }
    return {};
}

struct CourseSite::Server {
    // A video file to serve, and whether this answer is the one to drop.
    struct VideoReply {
        VideoFile video;
        bool drop_now = false;
        // Where a 206 starts; nothing for an answer that is not a range.
        std::optional<qint64> range_from;
        // This answer is held back for the video's silent_for first; it is a 503.
        bool silent_now = false;
        bool busy_now = false;
    };
    using Reply = std::variant<CannedAnswer, Fault, VideoReply>;

    void serve(const httplib::Request &request, httplib::Response &response);
    Reply reply_for(const LoggedRequest &request);

    httplib::Server http;
    std::thread listener;
    StopSignal stop;
    quint16 port = 0;
    QString base_url;

    mutable std::mutex mutex;
    Catalog catalog{QString()};
    QHash<QString, CannedAnswer> answers;
    QHash<QString, Fault> faults;
    QHash<QString, Fault> faults_once;
    // Each target's versions of its file, the one served now first.
    QHash<QString, QVector<VideoFile>> videos;
    QHash<QString, std::function<void()>> request_actions;
    QSet<QString> closing_targets;
    bool closing_every_connection = false;
    QVector<LoggedRequest> log;
};

void CourseSite::Server::serve(const httplib::Request &request, httplib::Response &response)
{
    const LoggedRequest entry = logged(request);
    std::function<void()> action;
    AfterAnswer after = AfterAnswer::KeepAlive;
    Reply reply = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        log.append(entry);
        action = request_actions.value(entry.target);
        if (closing_targets.contains(entry.target) || closing_every_connection)
            after = AfterAnswer::Close;
        if (closing_every_connection)
            response.set_header("Connection", "close");
        return reply_for(entry);
    }();
    if (action)
        action();
    if (const Fault *fault = std::get_if<Fault>(&reply)) {
        write_fault(response, *fault, request.target, stop);
    } else if (const VideoReply *video = std::get_if<VideoReply>(&reply)) {
        // The double answers ranges itself, right or wrong as the video says; cpp-httplib
        // would answer every Range on its own. The request object is the server's own, not a
        // constant.
        const_cast<httplib::Request &>(request).ranges.clear();
        if (video->silent_now)
            stop.wait_for(video->video.silent_for);
        write_video(response, video->video, video->range_from, video->drop_now, video->busy_now,
                    stop);
    } else
        write_answer(response, std::get<CannedAnswer>(reply), after);
}

CourseSite::Server::Reply CourseSite::Server::reply_for(const LoggedRequest &request)
{
    const QString &target = request.target;
    if (const auto fault = faults_once.find(target); fault != faults_once.end()) {
        const Fault once = *fault;
        faults_once.erase(fault);
        return once;
    }
    if (const auto fault = faults.constFind(target); fault != faults.cend())
        return *fault;
    if (const auto answer = answers.constFind(target); answer != answers.cend())
        return *answer;
    if (const auto found = videos.find(target); found != videos.end()) {
        QVector<VideoFile> &versions = *found;
        VideoFile &video = versions.front();
        VideoReply reply{video, false, std::nullopt, video.silent_times > 0, false};
        if (reply.silent_now) {
            --video.silent_times;
        } else if (video.busy_times > 0) {
            --video.busy_times;
            reply.busy_now = true;
            return reply;
        }
        if (!video.drop_only_through) {
            reply.drop_now = video.drop_at && video.drop_times > 0;
            --video.drop_times;
        }
        const QByteArray if_range = request.header("If-Range");
        const std::optional<AskedRange> asked =
            video.ranges ? asked_range(request.header("Range")) : std::nullopt;
        if (asked) {
            reply.range_from = asked->from;
            // A range with an end is answered as one the server sends in parts of its length.
            if (asked->length)
                reply.video.longest_range =
                    std::min(reply.video.longest_range.value_or(*asked->length), *asked->length);
            if (video.ranged_answers) {
                // The server stops taking ranges: every answer from now on is the whole file.
                if (*video.ranged_answers == 0)
                    reply.range_from.reset();
                else
                    --*video.ranged_answers;
            }
        }
        if (reply.range_from && *reply.range_from > 0 && video.refused_extra > 0) {
            --video.refused_extra;
            if (video.refuse_with_whole_file)
                reply.range_from.reset();
            else
                reply.busy_now = true;
        }
        if (reply.range_from && video.honours_if_range && !if_range.isEmpty()
            && if_range != video.etag() && if_range != video.last_modified())
            reply.range_from.reset();
        if (reply.range_from && video.later_start > 0 && video.later_start_times > 0) {
            *reply.range_from += video.later_start;
            --video.later_start_times;
        }
        if (video.drop_only_through && video.drop_at && reply.range_from && !reply.busy_now) {
            const qint64 from = *reply.range_from;
            const qint64 to = reply.video.longest_range ? from + *reply.video.longest_range
                                                        : static_cast<qint64>(video.bytes.size());
            if (from <= *video.drop_at && *video.drop_at < to && video.drop_times > 0) {
                reply.drop_now = true;
                --video.drop_times;
            }
        }
        // This version has dropped its last answer, or given its last one: the file is
        // replaced on the server.
        const bool last_answer =
            video.answers_before_replaced && --*video.answers_before_replaced == 0;
        if (((reply.drop_now && video.drop_times == 0) || last_answer) && versions.size() > 1)
            versions.removeFirst();
        return reply;
    }
    if (auto answer = catalog.answer(target))
        return *answer;
    return CannedAnswer::html(catalog_pages::not_found_page(), 404);
}

CourseSite::CourseSite(quint16 port, int workers) : server_(std::make_unique<Server>())
{
    httplib::Server &http = server_->http;
    // Connections are kept alive as a web server keeps them, and closed after five seconds
    // without a request (cpp-httplib's own default, Apache's too): long enough that a client
    // on a loaded machine, under Wine say, keeps its connection while it parses; short socket
    // waits keep shutdown prompt.
    http.set_keep_alive_max_count(1000);
    http.set_keep_alive_timeout(idle_connection_seconds);
    // As web servers do: a response written in parts must not wait for the client's delayed
    // acknowledgement of the first part, which on a kept-alive connection costs 40 ms.
    http.set_tcp_nodelay(true);
    http.set_read_timeout(2);
    http.set_write_timeout(2);
    // cpp-httplib's default SO_REUSEPORT would let a second server share a port in use.
    http.set_socket_options([](socket_t socket) {
        const int on = 1;
#ifdef _WIN32
        setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char *>(&on),
                   sizeof on);
#else
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
#endif
    });
    // Requests held back by faults each occupy a worker.
    http.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    http.set_pre_routing_handler(
        [server = server_.get()](const httplib::Request &request, httplib::Response &response) {
            server->serve(request, response);
            return httplib::Server::HandlerResponse::Handled;
        });

    const std::string host = "127.0.0.1";
    const int bound =
        port == 0 ? http.bind_to_any_port(host) : (http.bind_to_port(host, port) ? port : -1);
    if (bound <= 0)
        throw std::runtime_error("course site double: cannot listen on " + host + ":"
                                 + std::to_string(port));
    server_->port = static_cast<quint16>(bound);
    server_->base_url = QStringLiteral("http://127.0.0.1:%1").arg(bound);
    server_->catalog = Catalog(server_->base_url);

    server_->listener = std::thread([&http] { http.listen_after_bind(); });
    // A listener that fails ends at once; the bound keeps that from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!http.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    if (!http.is_running()) {
        http.stop();
        server_->listener.join();
        throw std::runtime_error("course site double: cannot serve on " + host + ":"
                                 + std::to_string(bound));
    }
}

CourseSite::~CourseSite()
{
    // Raised before the join, because replies being written are given this signal and the join
    // waits for the workers to finish.
    server_->stop.raise();
    server_->http.stop();
    server_->listener.join();
}

quint16 CourseSite::port() const
{
    return server_->port;
}

QString CourseSite::base_url() const
{
    return server_->base_url;
}

// The target has to start with a slash, as the base address ends with the port.
QString CourseSite::url(const QString &target) const
{
    return server_->base_url + target;
}

void CourseSite::add_subject(const QString &grade_guid, const QString &subject_guid,
                             const QVector<QVector<Course>> &pages)
{
    std::lock_guard<std::mutex> lock(server_->mutex);
    server_->catalog.add_subject(grade_guid, subject_guid, pages);
}

void CourseSite::set_pager_value(const QString &grade_guid, const QString &subject_guid,
                                 const std::optional<QString> &data_maxpages)
{
    std::lock_guard<std::mutex> lock(server_->mutex);
    server_->catalog.set_pager_value(grade_guid, subject_guid, data_maxpages);
}

void CourseSite::set_media_bytes(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> lock(server_->mutex);
    server_->catalog.set_media_bytes(bytes);
}

QString CourseSite::video_id(const QString &course_id) const
{
    std::lock_guard<std::mutex> lock(server_->mutex);
    return server_->catalog.video_id(course_id);
}

QString CourseSite::mp4_url(const QString &course_id) const
{
    // target_of takes and releases the lock itself; url needs none.
    return url(target_of(course_id, CoursePiece::Media));
}

QString CourseSite::target_of(const QString &course_id, CoursePiece piece) const
{
    std::lock_guard<std::mutex> lock(server_->mutex);
    return server_->catalog.target_of(course_id, piece);
}

// Has to keep the form that Catalog's list address pattern accepts, parameter order included.
// Without an index it gives the subject's first address, which the catalog treats as page 1.
QString CourseSite::list_page_target(const QString &grade_guid, const QString &subject_guid,
                                     std::optional<int> page_index)
{
    QString target =
        QStringLiteral("/?OrderBy=new&gid=") + grade_guid + QStringLiteral("&sid=") + subject_guid;
    if (page_index)
        target += QStringLiteral("&pageIndex=") + QString::number(*page_index);
    return target;
}

// The target is compared whole, query included. A fault set for the same target still goes first.
void CourseSite::set_answer(const QString &target, const CannedAnswer &answer)
{
    std::lock_guard<std::mutex> lock(server_->mutex);
    server_->answers.insert(target, answer);
}

void CourseSite::override_course(const QString &course_id, CoursePiece piece,
                                 const CannedAnswer &answer)
{
    set_answer(target_of(course_id, piece), answer);
}

// Stays in force for every request until clear_target or another set_fault for the target.
void CourseSite::set_fault(const QString &target, const Fault &fault)
{
    std::lock_guard<std::mutex> lock(server_->mutex);
    server_->faults.insert(target, fault);
}

void CourseSite::set_fault_once(const QString &target, const Fault &fault)
{
    std::lock_guard<std::mutex> lock(server_->mutex);
    // A second fault set before the first is used replaces it; they do not queue up.
    server_->faults_once.insert(target, fault);
}

void CourseSite::serve_video(const QString &target, const VideoFile &video)
{
    serve_changing_video(target, {video});
}

// The list needs at least one version, since reply_for takes the first. It moves on to the next
// when a version has dropped its last answer, and the final version stays.
void CourseSite::serve_changing_video(const QString &target, const QVector<VideoFile> &versions)
{
    std::lock_guard<std::mutex> lock(server_->mutex);
    server_->videos.insert(target, versions);
}

// The target falls back to the catalog's answer, or to 404. An action set with on_request remains.
void CourseSite::clear_target(const QString &target)
{
    std::lock_guard<std::mutex> lock(server_->mutex);
    server_->answers.remove(target);
    server_->videos.remove(target);
    server_->faults.remove(target);
    server_->faults_once.remove(target);
}

void CourseSite::close_connection_after(const QString &target)
{
    std::lock_guard<std::mutex> lock(server_->mutex);
    server_->closing_targets.insert(target);
}

void CourseSite::close_every_connection()
{
    std::lock_guard<std::mutex> lock(server_->mutex);
    server_->closing_every_connection = true;
}

void CourseSite::on_request(const QString &target, const std::function<void()> &action)
{
    std::lock_guard<std::mutex> lock(server_->mutex);
    server_->request_actions.insert(target, action);
}

QVector<LoggedRequest> CourseSite::requests() const
{
    std::lock_guard<std::mutex> lock(server_->mutex);
    return server_->log;
}

QStringList CourseSite::requested_targets() const
{
    QStringList targets;
    for (const LoggedRequest &request : requests())
        targets.append(request.target);
    return targets;
}

// Counts distinct client ports, as requests on one kept-alive connection share theirs: ports
// 50001, 50001 and 50002 make two connections. Only requests since the last clear_requests count.
int CourseSite::connections() const
{
    QSet<int> ports;
    for (const LoggedRequest &request : requests())
        ports.insert(request.client_port);
    return ports.size();
}

void CourseSite::clear_requests()
{
    std::lock_guard<std::mutex> lock(server_->mutex);
    server_->log.clear();
}

} // namespace site_double
