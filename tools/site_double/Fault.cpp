/*
 * Builds descriptions of network faults as plain values: each factory picks a kind, fills in the
 * fields that belong to it and leaves the rest at their defaults.
 */
#include "Fault.h"

#include "Gzip.h"

#include <stdexcept>

namespace site_double {

Fault Fault::never_answer()
{
    return Fault(Kind::NeverAnswer);
}

Fault Fault::drip(const QByteArray &body, std::chrono::milliseconds per_byte, int status)
{
    Fault fault(Kind::Drip);
    fault.body_ = body;
    fault.per_byte_ = per_byte;
    fault.status_ = status;
    return fault;
}

Fault Fault::cut_off(const QByteArray &sent, qint64 announced_length)
{
    // Equal lengths are refused too: 10 bytes announced as 10 would make a complete body.
    if (announced_length <= sent.size())
        throw std::invalid_argument(
            "Fault::cut_off: the announced length must exceed what is sent");
    Fault fault(Kind::CutOff);
    fault.body_ = sent;
    fault.length_ = announced_length;
    return fault;
}

Fault Fault::redirect_loop()
{
    return Fault(Kind::RedirectLoop);
}

Fault Fault::huge_body(qint64 size)
{
    Fault fault(Kind::HugeBody);
    fault.length_ = size;
    return fault;
}

Fault Fault::gzip_bomb(qint64 inflated_size)
{
    Fault fault(Kind::GzipBomb);
    // Compressed here, when the fault is built, so answering a request needs no compression.
    fault.body_ = gzip_of_blanks(inflated_size);
    fault.length_ = inflated_size;
    return fault;
}

} // namespace site_double
