/*
 * Turns the record's bytes into two structures that answer lookups without rereading the file: a
 * bit filter over its 8-byte pieces, and packed line ends that sort by tag. The bytes go through
 * add in file order, since the ring of last bytes, the running piece and the file offset carry
 * over from call to call. The first end_of_file sorts the line ends, which line_ends_for needs for
 * its binary search; later ones gather in a short unsorted list.
 */
#include "RecordIndex.h"

#include <algorithm>

namespace {

// Offsets take the low 40 bits of a packed line end, which leaves 24 for the tag.
constexpr int offset_bits = 40;
constexpr quint64 offset_mask = (quint64{1} << offset_bits) - 1;
// Line ends noted after the sorted ones are searched one by one until there are this many.
constexpr size_t recent_line_ends_at_most = 1024;
constexpr quint32 first_tag = 2166136261U;

} // namespace

RecordIndex::RecordIndex(int id_bytes, qint64 file_bytes) : id_bytes_(id_bytes)
{
    // About one bit for every two bytes of the file: a random id of 36 bytes then passes the
    // filter once in far more lookups than a record could ever see.
    int bits = 16;
    // For 1,000,000 bytes this stops at 19 bits: 524,288 filter bits, held in 8,192 words.
    while (bits < 40 && (qint64{2} << bits) < file_bytes)
        ++bits;
    filter_shift_ = 64 - bits;
    filter_.assign(size_t{1} << (bits - 6), 0);
    // A power of two, so that a mask can wrap positions in the ring; ids of 36 bytes get 64.
    size_t tail_bytes = 1;
    while (tail_bytes < static_cast<size_t>(std::max(id_bytes_, piece_bytes)))
        tail_bytes *= 2;
    tail_.assign(tail_bytes, 0);
}

bool RecordIndex::answers_for(const QString &id, const QByteArray &bytes)
{
    return !id.contains(QChar(0xFFFD)) && !id.contains(QChar(0xFEFF))
        && QString::fromUtf8(bytes.constData(), bytes.size()) == id;
}

quint64 RecordIndex::piece_hash(quint64 piece) const
{
    return (piece * 0x9E3779B97F4A7C15ULL) >> filter_shift_;
}

quint32 RecordIndex::tag_step(quint32 tag, char byte)
{
    return (tag ^ static_cast<unsigned char>(byte)) * 16777619U;
}

quint64 RecordIndex::tag_bits(quint32 tag)
{
    // As many high bits as the offset leaves.
    return tag >> (32 - (64 - offset_bits));
}

void RecordIndex::add(const char *bytes, qint64 size)
{
    const size_t tail_mask = tail_.size() - 1;
    for (qint64 i = 0; i < size; ++i, ++file_offset_) {
        const char byte = bytes[i];
        // A skipped CR still advances file_offset_, so the noted ends stay offsets on disk.
        if (byte == '\r')
            continue;
        // Noted before the newline enters the ring, so that the tag covers only what precedes it.
        if (byte == '\n')
            note_line_end(file_offset_);
        line_open_ = byte != '\n';
        piece_ = (piece_ << 8) | static_cast<unsigned char>(byte);
        tail_[static_cast<size_t>(text_bytes_) & tail_mask] = byte;
        if (++text_bytes_ >= piece_bytes) {
            const quint64 bit = piece_hash(piece_);
            filter_[bit >> 6] |= quint64{1} << (bit & 63);
        }
    }
}

void RecordIndex::end_of_file()
{
    if (line_open_)
        note_line_end(file_offset_);
    line_open_ = false;
    if (!read_whole_) {
        std::sort(line_ends_.begin(), line_ends_.end());
        read_whole_ = true;
    }
}

void RecordIndex::note_line_end(qint64 end)
{
    // A larger offset would spill into the tag's bits.
    if (text_bytes_ < id_bytes_ || end > static_cast<qint64>(offset_mask))
        return;
    const size_t tail_mask = tail_.size() - 1;
    quint32 tag = first_tag;
    for (qint64 at = text_bytes_ - id_bytes_; at < text_bytes_; ++at)
        tag = tag_step(tag, tail_[static_cast<size_t>(at) & tail_mask]);
    const quint64 packed = (tag_bits(tag) << offset_bits) | static_cast<quint64>(end);
    // The file's first reading is sorted once at its end.
    if (!read_whole_) {
        line_ends_.push_back(packed);
        return;
    }
    recent_line_ends_.push_back(packed);
    if (recent_line_ends_.size() < recent_line_ends_at_most)
        return;
    std::sort(recent_line_ends_.begin(), recent_line_ends_.end());
    const auto middle =
        line_ends_.insert(line_ends_.end(), recent_line_ends_.begin(), recent_line_ends_.end());
    // Merging keeps the whole list sorted without sorting the old entries again.
    std::inplace_merge(line_ends_.begin(), middle, line_ends_.end());
    recent_line_ends_.clear();
}

bool RecordIndex::may_hold(const QByteArray &id) const
{
    quint64 piece = 0;
    for (int i = 0; i < id.size(); ++i) {
        piece = (piece << 8) | static_cast<unsigned char>(id[i]);
        // An id of 36 bytes has 29 pieces to test; one shorter than a piece has none and passes.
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
    quint32 hash = first_tag;
    for (const char byte : id)
        hash = tag_step(hash, byte);
    const quint64 tag = tag_bits(hash);
    // The tag with offset 0 is the smallest value an entry of that tag can have.
    const auto first = std::lower_bound(line_ends_.begin(), line_ends_.end(), tag << offset_bits);
    // Different endings can share a tag, so these are candidates to compare with the file.
    for (auto end = first; end != line_ends_.end() && (*end >> offset_bits) == tag; ++end)
        ends.push_back(static_cast<qint64>(*end & offset_mask));
    for (const quint64 recent : recent_line_ends_) {
        if ((recent >> offset_bits) == tag)
            ends.push_back(static_cast<qint64>(recent & offset_mask));
    }
    return ends;
}
