/*
 * Drives libcurl transfers from Qt events. Curl's callbacks only note what it waits for, in socket
 * notifiers and one timer. When one of these fires, act hands the event to curl; then
 * collect_finished reports the transfers that ended, or end_all reports all of them if curl itself
 * failed. Both take the entries out of transfers_ before calling the caller's function, so that
 * function may add transfers.
 */
#include "CurlMulti.h"

#include <QSocketNotifier>

#include <stdexcept>
#include <utility>

namespace {

QString start_failure(const char *detail)
{
    return QStringLiteral("网络功能无法启动：%1").arg(QString::fromUtf8(detail));
}

// libcurl's own set-up, once for the process and before its first handle.
CURLM *new_multi_handle()
{
    // Function-local statics are initialised once, also when threads race to it.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK)
        throw std::runtime_error(start_failure(curl_easy_strerror(initialised)).toStdString());
    CURLM *multi = curl_multi_init();
    if (!multi)
        throw std::runtime_error(start_failure("curl_multi_init").toStdString());
    return multi;
}

} // namespace

CurlMulti::CurlMulti(QObject *parent) : QObject(parent), multi_(new_multi_handle())
{
    // The callbacks are in place before the first handle is added, because adding one already
    // makes curl ask for its timer.
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlMulti::on_socket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlMulti::on_timer_change);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
    // Curl names a new time whenever it wants another wake-up, so the timer must not repeat by
    // itself.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

CurlMulti::~CurlMulti()
{
    // The easy handles leave the multi handle before it is cleaned up and stay the caller's; their
    // finished functions do not run. The notifiers go last, since the clean-up may still reach
    // sockets_ through on_socket.
    for (auto transfer = transfers_.keyBegin(); transfer != transfers_.keyEnd(); ++transfer)
        curl_multi_remove_handle(multi_, *transfer);
    curl_multi_cleanup(multi_);
    for (const SocketWatch &watch : qAsConst(sockets_)) {
        delete watch.read;
        delete watch.write;
    }
}

void CurlMulti::add(CURL *easy, const Finished &finished)
{
    transfers_.insert(easy, finished);
    const CURLMcode added = curl_multi_add_handle(multi_, easy);
    if (added != CURLM_OK) {
        transfers_.remove(easy);
        throw std::runtime_error(curl_multi_strerror(added));
    }
}

void CurlMulti::remove(CURL *easy)
{
    if (transfers_.remove(easy) > 0)
        curl_multi_remove_handle(multi_, easy);
}

int CurlMulti::on_socket(CURL *, curl_socket_t socket, int what, void *self, void *)
{
    auto *multi = static_cast<CurlMulti *>(self);
    if (what == CURL_POLL_REMOVE)
        multi->forget(socket);
    else
        multi->watch(socket, what);
    return 0;
}

int CurlMulti::on_timer_change(CURLM *, long timeout_ms, void *self)
{
    auto *multi = static_cast<CurlMulti *>(self);
    // A negative time means that curl wants no wake-up. Starting a timer that already runs
    // replaces its earlier time.
    if (timeout_ms < 0)
        multi->timer_.stop();
    else
        // Curl may not be called back from inside its own callback: the event loop does it.
        multi->timer_.start(static_cast<int>(timeout_ms));
    return 0;
}

void CurlMulti::watch(curl_socket_t socket, int what)
{
    // A new socket gets an entry with two null pointers. The first call makes both notifiers,
    // wanted or not, and later calls only switch them: CURL_POLL_OUT turns read off and write on.
    SocketWatch &watch = sockets_[socket];
    const auto notifier = [this, socket](QSocketNotifier *&slot, QSocketNotifier::Type type,
                                         bool wanted, int event) {
        if (!slot) {
            slot = new QSocketNotifier(static_cast<qintptr>(socket), type, this);
            connect(slot, &QSocketNotifier::activated, this,
                    [this, socket, event] { act(socket, event); });
        }
        slot->setEnabled(wanted);
    };
    notifier(watch.read, QSocketNotifier::Read, what == CURL_POLL_IN || what == CURL_POLL_INOUT,
             CURL_CSELECT_IN);
    notifier(watch.write, QSocketNotifier::Write, what == CURL_POLL_OUT || what == CURL_POLL_INOUT,
             CURL_CSELECT_OUT);
}

void CurlMulti::forget(curl_socket_t socket)
{
    // The entry goes at once, although the notifiers are deleted later, so a new connection with
    // the same socket number gets fresh ones.
    const SocketWatch watch = sockets_.take(socket);
    for (QSocketNotifier *notifier : {watch.read, watch.write}) {
        if (notifier) {
            // It may be the notifier whose signal is being delivered right now.
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
}

void CurlMulti::act(curl_socket_t socket, int events)
{
    int running = 0;
    const CURLMcode status = curl_multi_socket_action(multi_, socket, events, &running);
    if (status != CURLM_OK)
        end_all(status);
    else
        collect_finished();
}

void CurlMulti::end_all(CURLMcode failure)
{
    // What finished does may add transfers: those are not ended with these.
    const QHash<CURL *, Finished> ended = std::exchange(transfers_, {});
    for (auto transfer = ended.begin(); transfer != ended.end(); ++transfer) {
        curl_multi_remove_handle(multi_, transfer.key());
        // The result stays CURLE_OK here, so a receiver has to look at multi_failure before it
        // takes the transfer for a success.
        if (transfer.value())
            transfer.value()(TransferEnd{CURLE_OK, failure});
    }
}

void CurlMulti::collect_finished()
{
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL *easy = message->easy_handle;
        // Copied before the handle is removed, because removal makes the message invalid. The
        // handle is out of curl by the time finished runs, so the caller can add it again from
        // there.
        const TransferEnd end{message->data.result, std::nullopt};
        curl_multi_remove_handle(multi_, easy);
        const Finished finished = transfers_.take(easy);
        if (finished)
            finished(end);
    }
}
