#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct GumboInternalNode;
struct GumboInternalOutput;

// One element of a parsed document. It stays valid as long as its document lives.
class HtmlElement {
public:
    QString tag_name() const;
    bool has_attribute(const QString &name) const;
    // The attribute's value with character references resolved; empty when absent.
    QString attribute(const QString &name) const;
    // All text inside the element, in document order; a script's whole content.
    QString text() const;
    // The element's content when it is one single text node.
    std::optional<QString> own_text() const;

private:
    friend class HtmlDocument;
    friend class TagQuery;
    explicit HtmlElement(const GumboInternalNode *node) : node_(node) {}
    const GumboInternalNode *node_;
};

// The one condition an element query asks for.
class ElementCondition {
public:
    // The attribute exists and equals value exactly; for "class" by the class rule: one
    // class name equals value, or all class names joined by single blanks equal it.
    static ElementCondition attribute_equals(const QString &name, const QString &value);
    // The attribute exists, whatever its value.
    static ElementCondition attribute_present(const QString &name);
    // The element's content is one single text and the expression matches in it.
    static ElementCondition own_text_matches(const QRegularExpression &expression);

    bool holds_for(const HtmlElement &element) const;

private:
    enum class Kind { AttributeEquals, AttributePresent, OwnTextMatches };
    ElementCondition(Kind kind, QString name, QString value, const QRegularExpression &expression);
    Kind kind_;
    QString name_;
    QString value_;
    QRegularExpression expression_;
};

// A parser limit (document_parse_options) that stopped the reading of a page before its end.
enum class ParseLimit { TreeDepth, Attributes, Elements };

// A leniently parsed HTML page: it rejects no input; tag and attribute names are matched
// without regard to case.
class HtmlDocument {
public:
    static HtmlDocument parse(const QString &html);
    // The same from UTF-8, which the document keeps without copying.
    static HtmlDocument parse_utf8(QByteArray html);

    HtmlDocument(HtmlDocument &&) noexcept;
    HtmlDocument &operator=(HtmlDocument &&) noexcept;
    ~HtmlDocument();

    // The limit the page went past, if any: the document then holds only the part of the
    // page before it (or, for a tree that grew deeper than its stack, all of it).
    std::optional<ParseLimit> stopped_at() const;

    std::optional<HtmlElement> find_first(const QString &tag,
                                          const ElementCondition &condition) const;
    std::vector<HtmlElement> find_all(const QString &tag, const ElementCondition &condition) const;

private:
    HtmlDocument();
    struct Parsed;
    std::unique_ptr<Parsed> parsed_;
};
