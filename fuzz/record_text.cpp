// The record lookup. The first byte gives the length of the id, taken from the end of
// the input; the rest is the record content.
#include "FuzzCheck.h"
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
    const QByteArray content = rest.left(rest.size() - id_size);
    const QByteArray id = rest.right(id_size);

    const bool held = record_text_holds(content, QString::fromUtf8(id.constData(), id.size()));
    // Bad bytes must not hide an ASCII id, nor may decoding make one up.
    if (is_ascii(id) && content.contains(id))
        require(held, "an id present byte for byte is held");
    if (is_ascii(id) && is_ascii(content))
        require(held == content.contains(id), "on ASCII the lookup is a byte search");
    return 0;
}
