#pragma once

#include <QByteArray>

#include <chrono>

namespace site_double {

// A way for the double to misbehave on the network for one request target.
class Fault {
public:
    enum class Kind { NeverAnswer, Drip, CutOff, RedirectLoop, HugeBody, GzipBomb };

    // Accepts the request and sends nothing until the double stops; then drops the
    // connection.
    static Fault never_answer();
    // Sends the headers at once (with status), then the body one byte at a time, each byte
    // after a pause of per_byte.
    static Fault drip(const QByteArray &body, std::chrono::milliseconds per_byte, int status = 200);
    // Announces announced_length bytes, sends the bytes of sent, then closes the connection.
    static Fault cut_off(const QByteArray &sent, qint64 announced_length);
    // Redirects the target to itself, for ever.
    static Fault redirect_loop();
    // A text body of size bytes, streamed.
    static Fault huge_body(qint64 size);
    // A small gzip body that inflates to inflated_size bytes.
    static Fault gzip_bomb(qint64 inflated_size);

    Kind kind() const { return kind_; }
    // What goes out as the body: drip and cut-off bytes, the bomb's gzip data.
    const QByteArray &body() const { return body_; }
    std::chrono::milliseconds per_byte() const { return per_byte_; }
    // The announced length of a cut-off body, the size of a huge body, the inflated size
    // of a bomb.
    qint64 length() const { return length_; }
    int status() const { return status_; }

private:
    explicit Fault(Kind kind) : kind_(kind) {}

    Kind kind_;
    QByteArray body_;
    std::chrono::milliseconds per_byte_{0};
    qint64 length_ = 0;
    int status_ = 200;
};

} // namespace site_double
