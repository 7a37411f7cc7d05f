#include "MarkupNesting.h"

#include <QSet>

namespace {

bool is_ascii_letter(QChar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Elements that never have content, so never need closing.
bool is_void(const QString &tag)
{
    static const QSet<QString> void_tags = {"area", "base", "br", "col", "embed", "hr", "img",
                                            "input", "link", "meta", "param", "source", "track",
                                            "wbr"};
    return void_tags.contains(tag);
}

// Elements whose end tag may be left out: the next sibling of their kind closes them, so
// leaving them open builds no depth.
bool closes_itself(const QString &tag)
{
    static const QSet<QString> tags = {"li", "p", "option", "optgroup", "td", "th", "tr", "dt",
                                       "dd", "tbody", "thead", "tfoot", "colgroup", "caption",
                                       "rt", "rp", "html", "head", "body"};
    return tags.contains(tag);
}

// Elements whose content is text up to their own end tag.
bool has_raw_text(const QString &tag)
{
    return tag == "script" || tag == "style" || tag == "textarea" || tag == "title";
}

} // namespace

bool markup_nesting_exceeds(const QString &markup, int limit)
{
    const int length = markup.size();
    int depth = 0;
    int at = markup.indexOf('<');
    while (at >= 0 && at + 1 < length) {
        const QChar next = markup.at(at + 1);
        if (markup.midRef(at, 4) == QLatin1String("<!--")) {
            const int end = markup.indexOf(QLatin1String("-->"), at + 4);
            if (end < 0)
                break;
            at = markup.indexOf('<', end + 3);
            continue;
        }
        if (next == '/') {
            if (at + 2 < length && is_ascii_letter(markup.at(at + 2)) && depth > 0)
                --depth;
            at = markup.indexOf('<', at + 2);
            continue;
        }
        if (!is_ascii_letter(next)) {
            at = markup.indexOf('<', at + 1);
            continue;
        }

        int name_end = at + 1;
        while (name_end < length && !markup.at(name_end).isSpace() && markup.at(name_end) != '>'
               && markup.at(name_end) != '/')
            ++name_end;
        const QString tag = markup.mid(at + 1, name_end - at - 1).toLower();
        const int tag_end = markup.indexOf('>', name_end);
        if (tag_end < 0)
            break;
        const bool self_closing = markup.at(tag_end - 1) == '/';
        if (has_raw_text(tag)) {
            const int close = markup.indexOf(QLatin1String("</") + tag, tag_end, Qt::CaseInsensitive);
            if (close < 0)
                break;
            at = markup.indexOf('<', close + 2);
            continue;
        }
        if (!self_closing && !is_void(tag) && !closes_itself(tag) && ++depth > limit)
            return true;
        at = markup.indexOf('<', tag_end + 1);
    }
    return false;
}
