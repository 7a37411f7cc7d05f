/*
 * Parses JSON text once into a tree on the heap and hands out small values that each pair shared
 * ownership of that tree with a pointer to one node in it. Stepping to a member or an array
 * element copies no JSON, only moves the pointer. The tree is never changed after parsing, so
 * those pointers hold while some value still owns it.
 */
#include "JsonValue.h"

#include <nlohmann/json.hpp>

#include <QByteArray>

using nlohmann::json;

// The check sees a throw deep inside nlohmann-json's own noexcept destructor, which this
// type's destructor calls; nothing of this program can throw there.
struct JsonValue::Tree { // NOLINT(bugprone-exception-escape)
    json root;
};

namespace {

const json &node_of(const void *node)
{
    return *static_cast<const json *>(node);
}

} // namespace

JsonValue::JsonValue(std::shared_ptr<const Tree> tree, const void *node)
    : tree_(std::move(tree)), node_(node)
{
}

JsonValue::~JsonValue() = default;
JsonValue::JsonValue(const JsonValue &) = default;
JsonValue &JsonValue::operator=(const JsonValue &) = default;

JsonValue JsonValue::parse_without_parentheses(const QString &text)
{
    QString stripped = text;
    // Parentheses inside strings go too: ({"a":"x(1)"}) becomes {"a":"x1"}.
    stripped.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    const QByteArray utf8 = stripped.toUtf8();

    auto tree = std::make_shared<Tree>();
    // The false turns off the library's exceptions; bad or empty text gives a discarded value
    // instead, tested next.
    tree->root = json::parse(utf8.cbegin(), utf8.cend(), nullptr, false);
    if (tree->root.is_discarded())
        throw JsonParseError("the video information is not JSON text");
    // Taken before tree is moved from; the move hands over ownership and leaves the node where it
    // is.
    const void *root = &tree->root;
    return JsonValue(std::move(tree), root);
}

JsonValue JsonValue::member(const QString &name) const
{
    const json &value = node_of(node_);
    if (!value.is_object())
        throw JsonAccessError("member \"" + name.toStdString() + "\" of a value that is no object");
    const auto found = value.find(name.toStdString());
    if (found == value.end())
        throw JsonAccessError("no member \"" + name.toStdString() + "\"");
    return JsonValue(tree_, &*found);
}

JsonValue JsonValue::at(std::size_t position) const
{
    const json &value = node_of(node_);
    if (!value.is_array())
        throw JsonAccessError("position " + std::to_string(position)
                              + " of a value that is no array");
    // Must come before the indexing below, which does no range check on a const array.
    if (position >= value.size())
        throw JsonAccessError("position " + std::to_string(position) + " past the end of "
                              + std::to_string(value.size()) + " elements");
    return JsonValue(tree_, &value[position]);
}

QString JsonValue::text() const
{
    const json &value = node_of(node_);
    if (!value.is_string())
        throw JsonAccessError(std::string("text of a ") + value.type_name() + " value");
    const auto &string = value.get_ref<const json::string_t &>();
    // Passing the size keeps text after an embedded NUL.
    return QString::fromUtf8(string.data(), static_cast<int>(string.size()));
}
