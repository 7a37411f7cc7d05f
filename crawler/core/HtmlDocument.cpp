#include "HtmlDocument.h"

#include "DocumentParseOptions.h"

#include <gumbo.h>

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

bool is_element(const GumboNode *node)
{
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

bool is_text(const GumboNode *node)
{
    return node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_CDATA
        || node->type == GUMBO_NODE_WHITESPACE;
}

const GumboVector &children_of(const GumboNode *node)
{
    return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
}

QString text_of(const GumboNode *node)
{
    return QString::fromUtf8(node->v.text.text);
}

// Visits the nodes below root (root itself excluded) in document order, a template's
// contents included, until visit answers false. The walk keeps its own stack, so a deeply
// nested page cannot exhaust the call stack.
template <typename Visit>
void for_each_descendant(const GumboNode *root, Visit visit)
{
    std::vector<const GumboNode *> pending;
    const GumboVector &top = children_of(root);
    for (unsigned int i = top.length; i > 0; --i)
        pending.push_back(static_cast<const GumboNode *>(top.data[i - 1]));
    while (!pending.empty()) {
        const GumboNode *node = pending.back();
        pending.pop_back();
        if (!visit(node))
            return;
        if (!is_element(node))
            continue;
        const GumboVector &children = node->v.element.children;
        for (unsigned int i = children.length; i > 0; --i)
            pending.push_back(static_cast<const GumboNode *>(children.data[i - 1]));
    }
}

// The number of elements on the longest path from root down, root included.
unsigned int tree_depth(const GumboNode *root)
{
    unsigned int deepest = 0;
    std::vector<std::pair<const GumboNode *, unsigned int>> pending{{root, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (!is_element(node))
            continue;
        deepest = std::max(deepest, depth);
        const GumboVector &children = node->v.element.children;
        for (unsigned int i = 0; i < children.length; ++i)
            pending.emplace_back(static_cast<const GumboNode *>(children.data[i]), depth + 1);
    }
    return deepest;
}

// The parser's limit that the page went past, if any.
std::optional<ParseLimit> limit_passed(const GumboOutput *output, const GumboOptions &options)
{
    switch (output->status) {
    case GUMBO_STATUS_TREE_TOO_DEEP:
        return ParseLimit::TreeDepth;
    case GUMBO_STATUS_TOO_MANY_ATTRIBUTES:
        return ParseLimit::Attributes;
    case GUMBO_STATUS_TOO_MANY_ELEMENTS:
        return ParseLimit::Elements;
    case GUMBO_STATUS_OK:
    case GUMBO_STATUS_OUT_OF_MEMORY: // never set: the parser aborts when memory runs out
        break;
    }
    // The parser bounds its stack of open elements, but elements that leave the stack out of
    // order (a form closed around what was opened in it) stay in the tree around what follows:
    // the tree can grow about twice as deep. The depth limit holds for the tree itself.
    if (tree_depth(output->root) > options.max_tree_depth)
        return ParseLimit::TreeDepth;
    return std::nullopt;
}

// Class names are separated by ASCII white space: space, TAB, LF, FF and CR.
QStringList class_names(const QString &value)
{
    QStringList names;
    QString current;
    for (QChar c : value) {
        const char16_t u = c.unicode();
        if (u == ' ' || u == '\t' || u == '\n' || u == '\f' || u == '\r') {
            if (!current.isEmpty())
                names.append(std::exchange(current, QString()));
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        names.append(current);
    return names;
}

bool class_rule_holds(const QString &class_value, const QString &wanted)
{
    const QStringList names = class_names(class_value);
    return names.contains(wanted) || names.join(QLatin1Char(' ')) == wanted;
}

} // namespace

// A tag name asked for, compared with each element by gumbo's tag number, without making a
// string of every element's name; unknown names are compared as text.
class TagQuery {
public:
    explicit TagQuery(const QString &tag) : name_(tag.toLower())
    {
        const QByteArray utf8 = name_.toUtf8();
        tag_ = gumbo_tagn_enum(utf8.constData(), static_cast<unsigned int>(utf8.size()));
    }

    bool matches(const GumboNode *node) const
    {
        if (tag_ != GUMBO_TAG_UNKNOWN)
            return node->v.element.tag == tag_;
        return node->v.element.tag == GUMBO_TAG_UNKNOWN && HtmlElement(node).tag_name() == name_;
    }

private:
    QString name_;
    GumboTag tag_;
};

QString HtmlElement::tag_name() const
{
    const GumboElement &element = node_->v.element;
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return QString::fromUtf8(gumbo_normalized_tagname(element.tag)).toLower();
    // An unknown tag keeps its name only in the source text of its start tag.
    GumboStringPiece name = element.original_tag;
    if (name.length == 0)
        return QString();
    gumbo_tag_from_original_text(&name);
    return QString::fromUtf8(name.data, static_cast<int>(name.length)).toLower();
}

bool HtmlElement::has_attribute(const QString &name) const
{
    return gumbo_get_attribute(&node_->v.element.attributes, name.toUtf8().constData()) != nullptr;
}

QString HtmlElement::attribute(const QString &name) const
{
    const GumboAttribute *found =
        gumbo_get_attribute(&node_->v.element.attributes, name.toUtf8().constData());
    return found ? QString::fromUtf8(found->value) : QString();
}

QString HtmlElement::text() const
{
    QString collected;
    for_each_descendant(node_, [&collected](const GumboNode *node) {
        if (is_text(node))
            collected += text_of(node);
        return true;
    });
    return collected;
}

std::optional<QString> HtmlElement::own_text() const
{
    const GumboVector &children = node_->v.element.children;
    if (children.length != 1)
        return std::nullopt;
    const auto *child = static_cast<const GumboNode *>(children.data[0]);
    if (!is_text(child))
        return std::nullopt;
    return text_of(child);
}

ElementCondition::ElementCondition(Kind kind, QString name, QString value,
                                   const QRegularExpression &expression)
    : kind_(kind), name_(std::move(name)), value_(std::move(value)), expression_(expression)
{
}

ElementCondition ElementCondition::attribute_equals(const QString &name, const QString &value)
{
    return ElementCondition(Kind::AttributeEquals, name.toLower(), value, QRegularExpression());
}

ElementCondition ElementCondition::attribute_present(const QString &name)
{
    return ElementCondition(Kind::AttributePresent, name.toLower(), QString(),
                            QRegularExpression());
}

ElementCondition ElementCondition::own_text_matches(const QRegularExpression &expression)
{
    return ElementCondition(Kind::OwnTextMatches, QString(), QString(), expression);
}

bool ElementCondition::holds_for(const HtmlElement &element) const
{
    switch (kind_) {
    case Kind::AttributePresent:
        return element.has_attribute(name_);
    case Kind::AttributeEquals:
        if (!element.has_attribute(name_))
            return false;
        if (name_ == QLatin1String("class"))
            return class_rule_holds(element.attribute(name_), value_);
        return element.attribute(name_) == value_;
    case Kind::OwnTextMatches: {
        const std::optional<QString> text = element.own_text();
        return text && expression_.match(*text).hasMatch();
    }
    }
    return false;
}

struct HtmlDocument::Parsed {
    // Gumbo's tree points into this buffer (the source text of unknown tags).
    QByteArray utf8;
    GumboOutput *output = nullptr;
    std::optional<ParseLimit> stopped_at;

    ~Parsed()
    {
        if (output)
            gumbo_destroy_output(output);
    }
};

HtmlDocument::HtmlDocument() : parsed_(std::make_unique<Parsed>()) {}
HtmlDocument::HtmlDocument(HtmlDocument &&) noexcept = default;
HtmlDocument &HtmlDocument::operator=(HtmlDocument &&) noexcept = default;
HtmlDocument::~HtmlDocument() = default;

HtmlDocument HtmlDocument::parse(const QString &html)
{
    return parse_utf8(html.toUtf8());
}

HtmlDocument HtmlDocument::parse_utf8(QByteArray html)
{
    HtmlDocument document;
    document.parsed_->utf8 = std::move(html);
    const QByteArray &utf8 = document.parsed_->utf8;
    const GumboOptions &options = document_parse_options();
    GumboOutput *output = document.parsed_->output =
        gumbo_parse_with_options(&options, utf8.constData(), static_cast<size_t>(utf8.size()));
    document.parsed_->stopped_at = limit_passed(output, options);
    return document;
}

std::optional<ParseLimit> HtmlDocument::stopped_at() const
{
    return parsed_->stopped_at;
}

std::optional<HtmlElement> HtmlDocument::find_first(const QString &tag,
                                                    const ElementCondition &condition) const
{
    const TagQuery wanted(tag);
    std::optional<HtmlElement> found;
    for_each_descendant(parsed_->output->document, [&](const GumboNode *node) {
        if (!is_element(node) || !wanted.matches(node))
            return true;
        const HtmlElement element(node);
        if (condition.holds_for(element))
            found = element;
        return !found;
    });
    return found;
}

std::vector<HtmlElement> HtmlDocument::find_all(const QString &tag,
                                                const ElementCondition &condition) const
{
    const TagQuery wanted(tag);
    std::vector<HtmlElement> found;
    for_each_descendant(parsed_->output->document, [&](const GumboNode *node) {
        if (is_element(node) && wanted.matches(node)) {
            const HtmlElement element(node);
            if (condition.holds_for(element))
                found.push_back(element);
        }
        return true;
    });
    return found;
}
