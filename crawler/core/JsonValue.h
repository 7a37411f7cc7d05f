#pragma once

#include <QString>

#include <memory>
#include <stdexcept>

// The video information is not JSON text at all.
class JsonParseError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A member that is absent, a position past the end, or a value read as a kind it is not.
class JsonAccessError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A read-only JSON value. Copies share the parsed text.
class JsonValue {
public:
    // Removes every "(" and ")" from text, wherever it stands, and parses what remains.
    // Throws JsonParseError.
    static JsonValue parse_without_parentheses(const QString &text);

    // Each throws JsonAccessError.
    JsonValue member(const QString &name) const;
    JsonValue at(std::size_t position) const;
    QString text() const;

    ~JsonValue();
    JsonValue(const JsonValue &);
    JsonValue &operator=(const JsonValue &);

private:
    struct Tree;
    JsonValue(std::shared_ptr<const Tree> tree, const void *node);
    std::shared_ptr<const Tree> tree_;
    const void *node_; // a nlohmann::json inside tree_
};
