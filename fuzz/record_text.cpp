// The record lookup, and the index that answers it without the whole text. The first byte
// gives the length of the id, taken from the end of the input; the rest is the record as it
// is on disk, given to the index in two pieces.
#include "FuzzCheck.h"
#include "RecordIndex.h"
#include "RecordText.h"

#include <algorithm>

namespace {

bool is_ascii(const QByteArray &bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 1));
    const int id_size = std::min<int>(data[0], rest.size());
    const QByteArray on_disk = rest.left(rest.size() - id_size);
    const QByteArray id = rest.right(id_size);
    // As the record is read: every CR left out.
    QByteArray content = on_disk;
    content.replace('\r', QByteArray());
    const QString course_id = QString::fromUtf8(id.constData(), id.size());

    const bool held = record_text_holds(content, course_id);
    // Bad bytes must not hide an ASCII id, nor may decoding make one up.
    if (is_ascii(id) && content.contains(id))
        require(held, "an id present byte for byte is held");
    if (is_ascii(id) && is_ascii(content))
        require(held == content.contains(id), "on ASCII the lookup is a byte search");

    const QByteArray id_bytes = course_id.toUtf8();
    if (!RecordIndex::answers_for(course_id, id_bytes))
        return 0;
    RecordIndex index(id_bytes.size(), on_disk.size());
    const int cut = on_disk.size() / 2;
    index.add(on_disk.constData(), cut);
    index.add(on_disk.constData() + cut, on_disk.size() - cut);
    index.end_of_file();
    if (id_bytes.size() >= RecordIndex::piece_bytes && !index.may_hold(id_bytes))
        require(!held, "an id the filter rules out is not held");
    for (const qint64 end : index.line_ends_for(id_bytes)) {
        QByteArray before_end = on_disk.left(static_cast<int>(end));
        before_end.replace('\r', QByteArray());
        if (before_end.endsWith(id_bytes))
            require(held, "an id a line ends in is held");
    }
    return 0;
}
