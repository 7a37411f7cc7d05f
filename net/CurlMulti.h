#pragma once

#include <QHash>
#include <QObject>
#include <QTimer>

#include <curl/curl.h>

#include <functional>
#include <optional>

class QSocketNotifier;

// How a transfer ended: curl's result for it, unless the multi interface itself failed,
// which ends every transfer under way.
struct TransferEnd {
    CURLcode result = CURLE_OK;
    std::optional<CURLMcode> multi_failure;
};

// libcurl's multi interface run by the Qt event loop: curl names the sockets it waits on
// and the time it wants to be woken, and socket notifiers and a timer hand each event back
// to it, so that transfers go on while the thread's events run, with no thread of their own
// and no polling. The connection cache lives as long as this object: the next transfer to
// a server reuses the connection the last one left open.
class CurlMulti : public QObject {
    Q_OBJECT
public:
    using Finished = std::function<void(const TransferEnd &)>;

    // Throws std::runtime_error with a message for the user when curl cannot start.
    explicit CurlMulti(QObject *parent = nullptr);
    ~CurlMulti() override;
    CurlMulti(const CurlMulti &) = delete;
    CurlMulti &operator=(const CurlMulti &) = delete;

    // Starts the transfer; finished runs from the event loop when it ends, after which the
    // handle belongs to the caller again. Throws std::runtime_error when curl refuses it.
    void add(CURL *easy, const Finished &finished);
    // Stops a transfer that has not finished; finished is not called. A transfer that has
    // finished, or was never added, is left alone.
    void remove(CURL *easy);

private:
    struct SocketWatch {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    static int on_socket(CURL *easy, curl_socket_t socket, int what, void *self, void *);
    static int on_timer_change(CURLM *multi, long timeout_ms, void *self);
    void watch(curl_socket_t socket, int what);
    void forget(curl_socket_t socket);
    void act(curl_socket_t socket, int events);
    void end_all(CURLMcode failure);
    void collect_finished();

    CURLM *multi_;
    QTimer timer_;
    QHash<curl_socket_t, SocketWatch> sockets_;
    QHash<CURL *, Finished> transfers_;
};
