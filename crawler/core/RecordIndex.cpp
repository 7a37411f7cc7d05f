#include "RecordIndex.h"

#include <algorithm>

namespace {

constexpr int offset_bits = 40;
constexpr quint64 offset_mask = (quint64{1} << offset_bits) - 1;
// Line ends noted after the sorted ones are searched one by one until there are this many.
constexpr size_t recent_line_ends_at_most = 1024;

} // namespace

RecordIndex::RecordIndex(int id_bytes, qint64 file_bytes) : id_bytes_(id_bytes)
{
    // About one bit for each byte of the file: a random id of 36 bytes then passes the filter
    // once in far more lookups than a record could ever see.
    int bits = 16;
    while (bits < 40 && (qint64{1} << bits) < file_bytes)
        ++bits;
    filter_shift_ = 64 - bits;
    filter_.assign(size_t{1} << (bits - 6), 0);
}

quint64 RecordIndex::piece_hash(quint64 piece) const
{
    return (piece * 0x9E3779B97F4A7C15ULL) >> filter_shift_;
}

quint32 RecordIndex::tag_of(const char *bytes, int size)
{
    quint32 hash = 2166136261U;
    for (int i = 0; i < size; ++i)
        hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 16777619U;
    // As many high bits as the offset leaves.
    return hash >> (offset_bits - 32);
}

void RecordIndex::add(const char *bytes, qint64 size)
{
    const int kept = std::max(id_bytes_, piece_bytes);
    for (qint64 i = 0; i < size; ++i, ++file_offset_) {
        const char byte = bytes[i];
        if (byte == '\r')
            continue;
        if (byte == '\n')
            note_line_end(file_offset_);
        line_open_ = byte != '\n';
        piece_ = (piece_ << 8) | static_cast<unsigned char>(byte);
        if (++text_bytes_ >= piece_bytes) {
            const quint64 bit = piece_hash(piece_);
            filter_[bit >> 6] |= quint64{1} << (bit & 63);
        }
        tail_.append(byte);
        if (tail_.size() > 2 * kept)
            tail_.remove(0, tail_.size() - kept);
    }
}

void RecordIndex::end_of_file()
{
    if (line_open_)
        note_line_end(file_offset_);
    line_open_ = false;
}

void RecordIndex::note_line_end(qint64 end)
{
    if (tail_.size() < id_bytes_ || end > static_cast<qint64>(offset_mask))
        return;
    const quint64 tag = tag_of(tail_.constData() + tail_.size() - id_bytes_, id_bytes_);
    recent_line_ends_.push_back((tag << offset_bits) | static_cast<quint64>(end));
    if (recent_line_ends_.size() < recent_line_ends_at_most)
        return;
    std::sort(recent_line_ends_.begin(), recent_line_ends_.end());
    const auto middle = line_ends_.insert(line_ends_.end(), recent_line_ends_.begin(),
                                          recent_line_ends_.end());
    std::inplace_merge(line_ends_.begin(), middle, line_ends_.end());
    recent_line_ends_.clear();
}

bool RecordIndex::may_hold(const QByteArray &id) const
{
    quint64 piece = 0;
    for (int i = 0; i < id.size(); ++i) {
        piece = (piece << 8) | static_cast<unsigned char>(id[i]);
        if (i + 1 < piece_bytes)
            continue;
        const quint64 bit = piece_hash(piece);
        if ((filter_[bit >> 6] & (quint64{1} << (bit & 63))) == 0)
            return false;
    }
    return true;
}

std::vector<qint64> RecordIndex::line_ends_for(const QByteArray &id) const
{
    std::vector<qint64> ends;
    if (id.size() != id_bytes_)
        return ends;
    const quint64 tag = tag_of(id.constData(), id.size());
    const auto first = std::lower_bound(line_ends_.begin(), line_ends_.end(), tag << offset_bits);
    for (auto end = first; end != line_ends_.end() && (*end >> offset_bits) == tag; ++end)
        ends.push_back(static_cast<qint64>(*end & offset_mask));
    for (const quint64 recent : recent_line_ends_) {
        if ((recent >> offset_bits) == tag)
            ends.push_back(static_cast<qint64>(recent & offset_mask));
    }
    return ends;
}
