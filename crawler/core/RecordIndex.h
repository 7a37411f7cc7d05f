#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

// What a lookup in the record needs to know of it, gathered in one pass over the file, so
// that a lookup reads at most a few bytes of it: which pieces of 8 bytes occur anywhere in
// the text (a filter: an id with a piece that occurs nowhere is not there), and, for ids of
// one length, where the lines end, each with a tag of the bytes it ends in (an id handed off
// ends its line). The text is the record as the lookup reads it: its bytes with every CR
// left out.
class RecordIndex {
public:
    static constexpr int piece_bytes = 8;

    // For ids of id_bytes bytes of UTF-8, its filter sized for a file of about file_bytes.
    RecordIndex(int id_bytes, qint64 file_bytes);

    // Whether the index answers for the id (bytes, its UTF-8) as a search of the decoded text
    // would: a bad byte decodes to U+FFFD and a leading byte-order mark is dropped, and no
    // other character comes but from its own bytes, so an id without either is in the text
    // only where its bytes are in the file's.
    static bool answers_for(const QString &id, const QByteArray &bytes);

    int id_bytes() const { return id_bytes_; }
    // The file's next bytes, as they are on disk; end_of_file after the last of them, and
    // again after the bytes of each line written later.
    void add(const char *bytes, qint64 size);
    void end_of_file();

    // False when the id, of at least piece_bytes, is proven absent; true when it may occur.
    bool may_hold(const QByteArray &id) const;
    // The file offsets, each just past a line, where the text may end in the id.
    std::vector<qint64> line_ends_for(const QByteArray &id) const;

private:
    quint64 piece_hash(quint64 piece) const;
    // The tag of a line's last bytes: a hash of them, one byte at a time, cut to its high bits.
    static quint32 tag_step(quint32 tag, char byte);
    static quint64 tag_bits(quint32 tag);
    void note_line_end(qint64 end);

    int id_bytes_;
    int filter_shift_;
    std::vector<quint64> filter_;
    // The last bytes of the text, as many as an id or a piece takes, in a ring.
    std::vector<char> tail_;
    quint64 piece_ = 0;
    qint64 text_bytes_ = 0;
    qint64 file_offset_ = 0;
    bool line_open_ = false;
    bool read_whole_ = false;
    // Each line end packed as its tag (high bits) and its file offset, sorted; and those
    // noted since, in the order they came.
    std::vector<quint64> line_ends_;
    std::vector<quint64> recent_line_ends_;
};
