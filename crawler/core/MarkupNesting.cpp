#include "MarkupNesting.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// What the parser's work is made of, in units of one step through its stack of open
// elements; measured with gumbo 0.10.1 on pages of one repeated shape.
constexpr std::int64_t byte_work = 10;
constexpr std::int64_t tag_work = 150;
constexpr std::int64_t attribute_pair_work = 2;
// A formatting element re-opened by the parser: created, attributes copied, inserted.
constexpr std::int64_t reopened_element_work = 500;
// The adoption agency repeats its walk of the stack and of the formatting list eight times.
constexpr std::int64_t adoption_rounds = 8;

enum Trait : std::uint64_t {
    Void = 1u << 0,
    RawText = 1u << 1,
    Formatting = 1u << 2,
    Special = 1u << 3,
    ScopeBoundary = 1u << 4,
    Marker = 1u << 5,
    ClosesParagraph = 1u << 6,
    ListItem = 1u << 7,
    DefinitionItem = 1u << 8,
    Heading = 1u << 9,
    MergedIntoExisting = 1u << 10,
    TableCell = 1u << 11,
    TableRow = 1u << 12,
    TableSection = 1u << 13,
    Table = 1u << 14,
    TablePart = 1u << 15,
    Select = 1u << 16,
    Option = 1u << 17,
    OptionGroup = 1u << 18,
    Form = 1u << 19,
    ForeignRoot = 1u << 20,
    ForeignIntegration = 1u << 21,
    Plaintext = 1u << 22,
    Button = 1u << 23,
    ListContainer = 1u << 24,
    EndsSelect = 1u << 25,
    AllowedInSelect = 1u << 26,
    Paragraph = 1u << 27,
    Template = 1u << 28,
    LeavesForeign = 1u << 29,
    ListItemWalkPasses = 1u << 30,
    EndsSelectInTable = 1u << 31,
    // Special elements before which the parser still re-opens formatting elements.
    ReopensFormatting = 1ull << 32,
};

// The HTML elements the parser treats in a way of their own; any other name is an
// ordinary element.
const std::unordered_map<std::string_view, std::uint64_t> &html_traits()
{
    static const std::unordered_map<std::string_view, std::uint64_t> traits = [] {
        std::unordered_map<std::string_view, std::uint64_t> t;
        const auto add = [&t](std::initializer_list<std::string_view> names, std::uint64_t trait) {
            for (std::string_view name : names)
                t[name] |= trait;
        };
        add({"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image",
             "img", "input", "keygen", "link", "meta", "param", "source", "track", "wbr"},
            Void);
        add({"iframe", "noembed", "noframes", "script", "style", "textarea", "title", "xmp"},
            RawText);
        add({"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong",
             "tt", "u"},
            Formatting);
        add({"address",  "applet",     "area",     "article",    "aside",  "base",      "basefont",
             "bgsound",  "blockquote", "body",     "br",         "button", "caption",   "center",
             "col",      "colgroup",   "dd",       "details",    "dir",    "div",       "dl",
             "dt",       "embed",      "fieldset", "figcaption", "figure", "footer",    "form",
             "frame",    "frameset",   "h1",       "h2",         "h3",     "h4",        "h5",
             "h6",       "head",       "header",   "hgroup",     "hr",     "html",      "iframe",
             "img",      "input",      "isindex",  "li",         "link",   "listing",   "main",
             "marquee",  "menu",       "menuitem", "meta",       "nav",    "noembed",   "noframes",
             "noscript", "object",     "ol",       "p",          "param",  "plaintext", "pre",
             "script",   "section",    "select",   "source",     "style",  "summary",   "table",
             "tbody",    "td",         "template", "textarea",   "tfoot",  "th",        "thead",
             "title",    "tr",         "track",    "ul",         "wbr",    "xmp"},
            Special);
        add({"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"},
            ScopeBoundary);
        add({"applet", "caption", "marquee", "object", "td", "th", "template"}, Marker);
        add({"address", "article", "aside",     "blockquote", "center",     "details", "dialog",
             "dir",     "div",     "dl",        "fieldset",   "figcaption", "figure",  "footer",
             "form",    "h1",      "h2",        "h3",         "h4",         "h5",      "h6",
             "header",  "hgroup",  "hr",        "listing",    "main",       "menu",    "nav",
             "ol",      "p",       "plaintext", "pre",        "section",    "summary", "ul",
             "xmp",     "dd",      "dt",        "li"},
            ClosesParagraph);
        add({"li"}, ListItem);
        add({"dd", "dt"}, DefinitionItem);
        add({"h1", "h2", "h3", "h4", "h5", "h6"}, Heading);
        add({"html", "head", "body"}, MergedIntoExisting);
        add({"td", "th"}, TableCell);
        add({"tr"}, TableRow);
        add({"tbody", "thead", "tfoot"}, TableSection);
        add({"table"}, Table);
        add({"caption", "col", "colgroup", "tbody", "td", "tfoot", "th", "thead", "tr"}, TablePart);
        add({"select"}, Select);
        add({"option"}, Option);
        add({"optgroup"}, OptionGroup);
        add({"form"}, Form);
        add({"svg", "math"}, ForeignRoot);
        add({"plaintext"}, Plaintext);
        add({"button"}, Button);
        add({"ol", "ul"}, ListContainer);
        add({"input", "keygen", "textarea"}, EndsSelect);
        add({"option", "optgroup", "select", "script", "template", "input", "keygen", "textarea"},
            AllowedInSelect);
        add({"p"}, Paragraph);
        add({"template"}, Template);
        add({"b",      "big",  "blockquote", "body",  "br",   "center", "code",    "dd",   "div",
             "dl",     "dt",   "em",         "embed", "h1",   "h2",     "h3",      "h4",   "h5",
             "h6",     "head", "hr",         "i",     "img",  "li",     "listing", "menu", "meta",
             "nobr",   "ol",   "p",          "pre",   "ruby", "s",      "small",   "span", "strong",
             "strike", "sub",  "sup",        "table", "tt",   "u",      "ul",      "var",  "font"},
            LeavesForeign);
        add({"address", "div", "p"}, ListItemWalkPasses);
        add({"caption", "table", "tbody", "tfoot", "thead", "tr", "td", "th"}, EndsSelectInTable);
        add({"applet", "area", "br", "button", "embed", "img", "input", "keygen", "marquee",
             "object", "select", "wbr", "xmp"},
            ReopensFormatting);
        return t;
    }();
    return traits;
}

enum class Namespace { Html, Svg, MathMl };

// Inside svg and math only these elements differ from the rest: their content is HTML
// again, and the parser's scopes end at them.
const std::unordered_map<std::string_view, std::uint64_t> &svg_traits()
{
    constexpr std::uint64_t integration = ForeignIntegration | Special | ScopeBoundary;
    static const std::unordered_map<std::string_view, std::uint64_t> traits = {
        {"foreignobject", integration}, {"desc", integration}, {"title", integration}};
    return traits;
}

const std::unordered_map<std::string_view, std::uint64_t> &math_traits()
{
    constexpr std::uint64_t integration = ForeignIntegration | Special | ScopeBoundary;
    static const std::unordered_map<std::string_view, std::uint64_t> traits = {
        {"mi", integration}, {"mo", integration},    {"mn", integration},
        {"ms", integration}, {"mtext", integration}, {"annotation-xml", integration}};
    return traits;
}

char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_ascii_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    return true;
}

// The traits of a tag name, looked up in lower case; names longer than any known tag are
// ordinary.
std::uint64_t traits_of(std::string_view name, Namespace space = Namespace::Html)
{
    char lowered[16];
    if (name.size() > sizeof lowered)
        return 0;
    for (std::size_t i = 0; i < name.size(); ++i)
        lowered[i] = ascii_lower(name[i]);
    const auto &table = space == Namespace::Svg ? svg_traits()
        : space == Namespace::MathMl            ? math_traits()
                                                : html_traits();
    const auto found = table.find(std::string_view(lowered, name.size()));
    return found == table.end() ? 0 : found->second;
}

struct Tag {
    std::string_view name;
    std::string_view attributes;
    std::int64_t attribute_count = 0;
    // What the name means for an HTML element.
    std::uint64_t html_traits = 0;
};

struct OpenElement {
    std::string_view name;
    std::uint64_t traits;
    Namespace space;
    std::uint64_t id;

    bool foreign() const { return space != Namespace::Html; }
};

// An entry of the parser's list of active formatting elements; id 0 is a marker.
struct FormattingEntry {
    std::string_view name;
    std::string_view attributes;
    std::uint64_t id;
};

class ParserModel {
public:
    explicit ParserModel(const NestingLimits &limits) : limits_(limits) {}

    bool over_budget() const { return work_ > limits_.parser_work; }
    bool too_deep() const { return too_deep_; }
    void add_work(std::int64_t units) { work_ += units; }

    // Whether the element's content is raw text up to its end tag, for the parser.
    bool opens_raw_text(const Tag &tag) const
    {
        if (foreign_parent())
            return false;
        if (!(tag.html_traits & RawText))
            return false;
        return !in_select() || same_name(tag.name, "script") || (tag.html_traits & EndsSelect);
    }

    bool opens_plaintext(const Tag &tag) const
    {
        return !foreign_parent() && !in_select() && (tag.html_traits & Plaintext);
    }

    // Text in a table is moved before it, found by a walk down the stack; text in a select
    // or in svg or math re-opens no formatting element.
    void text()
    {
        add_work(static_cast<std::int64_t>(stack_.size()));
        if (!foreign_parent() && !in_select())
            reopen_formatting();
    }

    void start_tag(const Tag &tag)
    {
        charge_tag(tag);
        if (in_select() && start_tag_in_select(tag))
            return;
        const std::uint64_t html = tag.html_traits;
        if (foreign_parent() && !(html & LeavesForeign)) {
            // Even svg in math, or math in svg, stays in its parent's namespace.
            const Namespace space = stack_.back().space;
            push(tag.name, traits_of(tag.name, space), space);
            return;
        }
        if (html & ForeignRoot) {
            reopen_formatting();
            const Namespace space = root_namespace(tag.name);
            push(tag.name, traits_of(tag.name, space), space);
            return;
        }
        if (html & MergedIntoExisting) {
            merge_attributes(tag);
            return;
        }
        if (html & TablePart) {
            table_part(tag, html);
            return;
        }
        if (html & Table)
            close_table_for_table();
        if (html & ClosesParagraph)
            close_paragraph();
        if ((html & Heading) && !stack_.empty() && (stack_.back().traits & Heading))
            pop_to(stack_.size() - 1);
        if (html & (ListItem | DefinitionItem))
            close_list_item(html & (ListItem | DefinitionItem));
        if ((html & Option) && !stack_.empty() && (stack_.back().traits & Option))
            pop_to(stack_.size() - 1);
        if ((html & Button) && in_scope(tag.name, ScopeBoundary))
            pop_to(*in_scope(tag.name, ScopeBoundary));
        if (html & Formatting)
            close_formatting_again(tag);
        if (!(html & Special) || (html & ReopensFormatting))
            reopen_formatting();
        if (html & Void)
            return;
        // For an isindex the parser builds a form holding a label holding an input.
        if (same_name(tag.name, "isindex"))
            push({}, 0);
        push(tag.name, html);
        if (html & Formatting)
            remember_formatting(tag);
        if (html & Marker)
            formatting_.push_back({{}, {}, 0});
    }

    void end_tag(const Tag &tag)
    {
        charge_tag(tag);
        // End tags follow the foreign rules at any svg or math element, its HTML islands
        // included.
        if (!stack_.empty() && stack_.back().foreign()) {
            any_other_end_tag(tag.name);
            return;
        }
        if (in_select() && end_tag_in_select(tag))
            return;
        const std::uint64_t html = tag.html_traits;
        if (html & MergedIntoExisting)
            return;
        if (html & Form) {
            if (const auto at = in_scope(tag.name, ScopeBoundary))
                remove_keeping_depth(*at);
            return;
        }
        if (html & Paragraph) {
            if (const auto at = in_scope(tag.name, ScopeBoundary | Button))
                pop_to(*at);
            return;
        }
        if (html & (TablePart | Table)) {
            if (const auto at = in_scope(tag.name, Table | Template))
                pop_to(*at);
            return;
        }
        if (html & ListItem) {
            if (const auto at = in_scope(tag.name, ScopeBoundary | ListContainer))
                pop_to(*at);
            return;
        }
        if (html & Heading) {
            if (const auto at = in_scope_by_trait(Heading, ScopeBoundary))
                pop_to(*at);
            return;
        }
        if (html & Formatting) {
            if (adoption(tag.name))
                return;
        } else if (html & Special) {
            if (const auto at = in_scope(tag.name, ScopeBoundary))
                pop_to(*at);
            return;
        }
        any_other_end_tag(tag.name);
    }

    // Whether the current element is an svg or math element, HTML islands included: there
    // the tokenizer reads CDATA sections.
    bool in_foreign_content() const { return !stack_.empty() && stack_.back().foreign(); }

    // The end tag of a raw text element closes it, whatever else its text holds.
    void end_raw_text() { pop_to(stack_.size() - 1); }

private:
    // Whether the current element is in svg or math, where most tags stay foreign.
    bool foreign_parent() const
    {
        return !stack_.empty() && stack_.back().foreign()
            && !(stack_.back().traits & ForeignIntegration);
    }

    void charge_tag(const Tag &tag)
    {
        add_work(tag_work + static_cast<std::int64_t>(stack_.size())
                 + attribute_pair_work * tag.attribute_count * (tag.attribute_count - 1) / 2);
    }

    // A repeated html or body tag adds its attributes to the element already there, each
    // compared with those it has.
    void merge_attributes(const Tag &tag)
    {
        add_work(attribute_pair_work * tag.attribute_count * merged_attributes_);
        merged_attributes_ += tag.attribute_count;
    }

    static Namespace root_namespace(std::string_view name)
    {
        return same_name(name, "svg") ? Namespace::Svg : Namespace::MathMl;
    }

    void push(std::string_view name, std::uint64_t traits, Namespace space = Namespace::Html)
    {
        const auto id = static_cast<std::uint64_t>(open_.size());
        open_.push_back(true);
        stack_.push_back({name, traits, space, id});
        if (static_cast<std::int64_t>(stack_.size()) > limits_.deepest_nesting)
            too_deep_ = true;
    }

    void pop_to(std::size_t index)
    {
        while (stack_.size() > index) {
            const OpenElement popped = stack_.back();
            stack_.pop_back();
            open_[popped.id] = false;
            if ((popped.traits & Marker) && !popped.foreign())
                clear_formatting_to_marker();
        }
    }

    // The parser takes the element off its stack but leaves what was opened after it
    // inside it in the tree; it still counts for depth, and no end tag finds it any more.
    void remove_keeping_depth(std::size_t index)
    {
        if (index + 1 == stack_.size()) {
            pop_to(index);
            return;
        }
        open_[stack_[index].id] = false;
        stack_[index].name = {};
        stack_[index].traits = 0;
    }

    void clear_formatting_to_marker()
    {
        while (!formatting_.empty()) {
            const bool marker = formatting_.back().id == 0;
            formatting_.pop_back();
            if (marker)
                return;
        }
    }

    // The nearest open element of that name, unless an element with a boundary trait
    // comes first; the walk is the parser's "has an element in scope".
    std::optional<std::size_t> in_scope(std::string_view name, std::uint64_t boundary)
    {
        for (std::size_t i = stack_.size(); i > 0; --i) {
            add_work(1);
            const OpenElement &element = stack_[i - 1];
            if (!element.foreign() && same_name(element.name, name))
                return i - 1;
            if (element.traits & boundary)
                return std::nullopt;
        }
        return std::nullopt;
    }

    std::optional<std::size_t> in_scope_by_trait(std::uint64_t wanted, std::uint64_t boundary)
    {
        for (std::size_t i = stack_.size(); i > 0; --i) {
            add_work(1);
            const OpenElement &element = stack_[i - 1];
            if (!element.foreign() && (element.traits & wanted))
                return i - 1;
            if (element.traits & boundary)
                return std::nullopt;
        }
        return std::nullopt;
    }

    void close_paragraph()
    {
        if (const auto at = in_scope("p", ScopeBoundary | Button))
            pop_to(*at);
    }

    // A table start tag in a table (not in one of its cells or its caption) closes that
    // table first.
    void close_table_for_table()
    {
        for (std::size_t i = stack_.size(); i > 0; --i) {
            add_work(1);
            const OpenElement &element = stack_[i - 1];
            if (element.foreign())
                continue;
            if (element.traits & Table) {
                pop_to(i - 1);
                return;
            }
            if (element.traits & (TableCell | Marker | Template))
                return;
        }
    }

    // A new li closes the open li (a new dd or dt the open dd or dt) unless a special
    // element other than address, div and p stands between.
    void close_list_item(std::uint64_t kind)
    {
        for (std::size_t i = stack_.size(); i > 0; --i) {
            add_work(1);
            const OpenElement &element = stack_[i - 1];
            if (!element.foreign() && (element.traits & kind)) {
                pop_to(i - 1);
                return;
            }
            if ((element.traits & Special) && !(element.traits & ListItemWalkPasses))
                return;
        }
    }

    bool in_select() const
    {
        for (std::size_t i = stack_.size(); i > 0; --i) {
            const OpenElement &element = stack_[i - 1];
            if (element.foreign())
                return false;
            if (element.traits & Select)
                return true;
            if (!(element.traits & (Option | OptionGroup)))
                return false;
        }
        return false;
    }

    // Inside a select the parser takes only options, option groups and scripts; the
    // start tags of a few form fields close the select. Answers whether the tag is done.
    bool start_tag_in_select(const Tag &tag)
    {
        const std::uint64_t html = tag.html_traits;
        if ((html & EndsSelectInTable) && select_in_table()) {
            pop_to(*in_scope_by_trait(Select, 0));
            return false;
        }
        if (!(html & AllowedInSelect))
            return true;
        if (html & (Select | EndsSelect)) {
            if (const auto at = in_scope_by_trait(Select, 0))
                pop_to(*at);
            return html & Select;
        }
        if (html & (Option | OptionGroup)) {
            if (stack_.back().traits & Option)
                pop_to(stack_.size() - 1);
            if ((html & OptionGroup) && (stack_.back().traits & OptionGroup))
                pop_to(stack_.size() - 1);
            push(tag.name, html);
            return true;
        }
        return false;
    }

    bool select_in_table() const
    {
        for (std::size_t i = stack_.size(); i > 0; --i) {
            const std::uint64_t traits = stack_[i - 1].traits;
            if (!stack_[i - 1].foreign() && (traits & (Table | Template)))
                return traits & Table;
        }
        return false;
    }

    // Inside a select the parser takes only the end tags of options, option groups and
    // the select; in a select within a table, the end tag of an open table part closes the
    // select and then its own element. Answers whether the tag is done.
    bool end_tag_in_select(const Tag &tag)
    {
        const std::uint64_t html = tag.html_traits;
        if ((html & EndsSelectInTable) && select_in_table()) {
            if (!in_scope(tag.name, Table | Template))
                return true;
            pop_to(*in_scope_by_trait(Select, 0));
            return false;
        }
        if (html & Select) {
            if (const auto at = in_scope_by_trait(Select, 0))
                pop_to(*at);
        } else if (html & (Option | OptionGroup)) {
            if (const auto at = in_scope(tag.name, ~(Option | OptionGroup)))
                pop_to(*at);
        }
        return true;
    }

    // Cells, rows and sections close the open ones of their kind within the table, and
    // the parser adds the row and section that the markup leaves out. Outside a table
    // the parser ignores them.
    void table_part(const Tag &tag, std::uint64_t html)
    {
        if (!in_scope_by_trait(Table | Template, 0))
            return;
        if (html & Void)
            return;
        if (html & TableCell) {
            if (const auto at = in_scope_by_trait(TableCell, Table | Template))
                pop_to(*at);
        }
        if (html & TableRow) {
            if (const auto at = in_scope_by_trait(TableRow, Table | Template))
                pop_to(*at);
        }
        if (html & TableSection) {
            if (const auto at = in_scope_by_trait(TableSection, Table | Template))
                pop_to(*at);
        }
        if (html & (TableCell | TableRow)) {
            if (!(stack_.back().traits & (TableRow | TableSection)))
                push("tbody", TableSection | TablePart | Special);
            if ((html & TableCell) && !(stack_.back().traits & TableRow))
                push("tr", TableRow | TablePart | Special);
        }
        push(tag.name, html);
        if (html & Marker)
            formatting_.push_back({{}, {}, 0});
    }

    // The parser re-opens the formatting elements that a closed block left in its list
    // (after the last marker) before text and start tags.
    void reopen_formatting()
    {
        if (formatting_.empty())
            return;
        const FormattingEntry &last = formatting_.back();
        if (last.id == 0 || open_[last.id])
            return;
        std::size_t first = formatting_.size() - 1;
        while (first > 0 && formatting_[first - 1].id != 0 && !open_[formatting_[first - 1].id]) {
            add_work(1);
            --first;
        }
        for (std::size_t i = first; i < formatting_.size(); ++i) {
            add_work(reopened_element_work);
            push(formatting_[i].name, traits_of(formatting_[i].name));
            formatting_[i].id = stack_.back().id;
        }
    }

    // A second a (or nobr) while one is still listed closes the first.
    void close_formatting_again(const Tag &tag)
    {
        if (!same_name(tag.name, "a") && !same_name(tag.name, "nobr"))
            return;
        if (last_listed(tag.name))
            adoption(tag.name);
    }

    // At most three equal entries after the last marker: the earliest goes.
    void remember_formatting(const Tag &tag)
    {
        int equal = 0;
        std::size_t earliest = formatting_.size();
        for (std::size_t i = formatting_.size(); i > 0 && formatting_[i - 1].id != 0; --i) {
            add_work(1);
            const FormattingEntry &entry = formatting_[i - 1];
            if (same_name(entry.name, tag.name) && entry.attributes == tag.attributes) {
                ++equal;
                earliest = i - 1;
            }
        }
        if (equal >= 3)
            formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(earliest));
        formatting_.push_back({tag.name, tag.attributes, stack_.back().id});
    }

    std::optional<std::size_t> last_listed(std::string_view name)
    {
        for (std::size_t i = formatting_.size(); i > 0 && formatting_[i - 1].id != 0; --i) {
            add_work(1);
            if (same_name(formatting_[i - 1].name, name))
                return i - 1;
        }
        return std::nullopt;
    }

    // The end tag of a formatting element. Answers false when the parser treats it as any
    // other end tag. When a special element was opened after the formatting element, the
    // parser rebuilds that part of the tree without making it deeper; the model leaves its
    // stack as it is, which keeps it at least as deep as the parser's.
    bool adoption(std::string_view name)
    {
        const auto listed = last_listed(name);
        if (!listed)
            return false;
        const std::uint64_t id = formatting_[*listed].id;
        std::optional<std::size_t> at;
        for (std::size_t i = stack_.size(); i > 0; --i) {
            add_work(1);
            if (stack_[i - 1].id == id) {
                at = i - 1;
                break;
            }
        }
        if (!at) {
            formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(*listed));
            return true;
        }
        bool special_above = false;
        for (std::size_t i = *at + 1; i < stack_.size(); ++i) {
            if (stack_[i].traits & ScopeBoundary)
                return true;
            special_above = special_above || (stack_[i].traits & Special);
        }
        add_work(adoption_rounds * static_cast<std::int64_t>(stack_.size() + formatting_.size()));
        if (!special_above) {
            formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(*listed));
            pop_to(*at);
        }
        return true;
    }

    // Closes the nearest open element of that name, unless a special element comes first.
    // An HTML end tag matches HTML elements only; one in svg or math matches the foreign
    // elements above the nearest HTML element (where the parser would go on by the HTML
    // rules, the guard stops: it may close less than the parser, never more).
    void any_other_end_tag(std::string_view name)
    {
        const bool in_foreign = !stack_.empty() && stack_.back().foreign();
        for (std::size_t i = stack_.size(); i > 0; --i) {
            add_work(1);
            const OpenElement &element = stack_[i - 1];
            if (in_foreign && !element.foreign())
                return;
            if (element.foreign() == in_foreign && same_name(element.name, name)) {
                pop_to(i - 1);
                return;
            }
            if (element.traits & Special)
                return;
        }
    }

    NestingLimits limits_;
    std::int64_t work_ = 0;
    std::int64_t merged_attributes_ = 0;
    bool too_deep_ = false;
    std::vector<OpenElement> stack_;
    std::vector<FormattingEntry> formatting_;
    // Indexed by element id: whether the element is still on the stack.
    std::vector<bool> open_{false};
};

// Reads a tag from its name to its closing '>', attribute by attribute, so that a '>' in
// a quoted value does not end it. Answers the position after the tag, or npos when the
// markup ends inside the tag (the parser then drops it).
std::size_t read_tag(std::string_view markup, std::size_t name_start, Tag &tag)
{
    const std::size_t size = markup.size();
    std::size_t at = name_start;
    while (at < size && !is_blank(markup[at]) && markup[at] != '/' && markup[at] != '>')
        ++at;
    tag.name = markup.substr(name_start, at - name_start);
    tag.html_traits = traits_of(tag.name);
    const std::size_t attributes_start = at;
    while (at < size) {
        const char c = markup[at];
        if (c == '>') {
            tag.attributes = markup.substr(attributes_start, at - attributes_start);
            return at + 1;
        }
        if (is_blank(c) || c == '/') {
            ++at;
            continue;
        }
        ++tag.attribute_count;
        ++at;
        while (at < size && !is_blank(markup[at]) && markup[at] != '/' && markup[at] != '>'
               && markup[at] != '=')
            ++at;
        while (at < size && is_blank(markup[at]))
            ++at;
        if (at >= size || markup[at] != '=')
            continue;
        ++at;
        while (at < size && is_blank(markup[at]))
            ++at;
        if (at < size && (markup[at] == '"' || markup[at] == '\'')) {
            const std::size_t close = markup.find(markup[at], at + 1);
            if (close == std::string_view::npos)
                return std::string_view::npos;
            at = close + 1;
        } else {
            while (at < size && !is_blank(markup[at]) && markup[at] != '>')
                ++at;
        }
    }
    return std::string_view::npos;
}

// Where the raw text that follows a start tag ends: its matching end tag, or the end of
// the markup.
std::size_t raw_text_end(std::string_view markup, std::size_t from, std::string_view name)
{
    std::size_t at = from;
    while ((at = markup.find("</", at)) != std::string_view::npos) {
        const std::size_t after = at + 2 + name.size();
        if (after <= markup.size() && same_name(markup.substr(at + 2, name.size()), name)
            && (after == markup.size() || is_blank(markup[after]) || markup[after] == '/'
                || markup[after] == '>'))
            return at;
        at += 2;
    }
    return markup.size();
}

// Where a comment ends: after "-->" or "--!>", which may share the dashes of its
// opening "<!--" ("<!-->" is a whole comment); at the end of the markup when neither comes.
std::size_t comment_end(std::string_view markup, std::size_t open)
{
    for (std::size_t at = markup.find("--", open + 2); at != std::string_view::npos;
         at = markup.find("--", at + 1)) {
        if (markup.compare(at + 2, 1, ">") == 0)
            return at + 3;
        if (markup.compare(at + 2, 2, "!>") == 0)
            return at + 4;
    }
    return markup.size();
}

} // namespace

bool markup_too_long(std::size_t bytes, const NestingLimits &limits)
{
    return static_cast<std::int64_t>(bytes) > limits.parser_work / byte_work;
}

NestingVerdict markup_nesting_verdict(std::string_view markup, const NestingLimits &limits)
{
    ParserModel model(limits);
    model.add_work(byte_work * static_cast<std::int64_t>(markup.size()));
    const std::size_t size = markup.size();
    std::size_t at = 0;
    while (at < size) {
        if (model.too_deep())
            return NestingVerdict::TooDeep;
        if (model.over_budget())
            return NestingVerdict::TooMuchWork;
        const std::size_t open = markup.find('<', at);
        if (open != at) {
            model.text();
            if (open == std::string_view::npos)
                break;
        }
        at = open;
        if (at + 1 >= size) {
            model.text();
            break;
        }
        const char next = markup[at + 1];
        if (markup.compare(at, 4, "<!--") == 0) {
            model.add_work(tag_work);
            at = comment_end(markup, at);
            continue;
        }
        if (model.in_foreign_content() && markup.compare(at, 9, "<![CDATA[") == 0) {
            const std::size_t end = markup.find("]]>", at + 9);
            at = end == std::string_view::npos ? size : end + 3;
            continue;
        }
        if (next == '!' || next == '?') {
            model.add_work(tag_work);
            const std::size_t end = markup.find('>', at + 2);
            if (end == std::string_view::npos)
                break;
            at = end + 1;
            continue;
        }
        const bool is_end = next == '/';
        const std::size_t name_start = at + (is_end ? 2 : 1);
        if (name_start >= size || !is_ascii_letter(markup[name_start])) {
            if (is_end) {
                const std::size_t end = markup.find('>', name_start);
                if (end == std::string_view::npos)
                    break;
                at = end + 1;
            } else {
                model.text();
                at = at + 1;
            }
            continue;
        }
        Tag tag;
        const std::size_t after = read_tag(markup, name_start, tag);
        if (after == std::string_view::npos)
            break;
        at = after;
        if (is_end) {
            model.end_tag(tag);
            continue;
        }
        if (model.opens_plaintext(tag)) {
            model.start_tag(tag);
            break;
        }
        if (model.opens_raw_text(tag)) {
            model.start_tag(tag);
            at = raw_text_end(markup, at, tag.name);
            if (at < size)
                model.end_raw_text();
            continue;
        }
        model.start_tag(tag);
    }
    if (model.too_deep())
        return NestingVerdict::TooDeep;
    if (model.over_budget())
        return NestingVerdict::TooMuchWork;
    return NestingVerdict::Parse;
}
