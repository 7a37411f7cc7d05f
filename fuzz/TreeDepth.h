#pragma once

#include "DocumentParseOptions.h"
#include "FuzzCheck.h"
#include "HtmlDocument.h"

#include <gumbo.h>

#include <QByteArray>

// Whether an element lies more than `allowed` elements below node (node counted when it is
// one). A plain recursion, unlike the document's own walk, and bounded by `allowed`, so a
// tree of any depth cannot exhaust the stack.
inline bool deeper_than(const GumboNode *node, unsigned int allowed)
{
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
        return false;
    if (allowed == 0)
        return true;
    const GumboVector &children = node->v.element.children;
    for (unsigned int i = 0; i < children.length; ++i)
        if (deeper_than(static_cast<const GumboNode *>(children.data[i]), allowed - 1))
            return true;
    return false;
}

// The property every page holds under the parser's limits: the program is never given a
// tree deeper than the depth limit. The tree is measured here apart from the document.
inline void require_tree_within_depth_limit(const QByteArray &utf8)
{
    GumboOutput *output = gumbo_parse_with_options(&document_parse_options(), utf8.constData(),
                                                   static_cast<std::size_t>(utf8.size()));
    const bool too_deep = deeper_than(output->root, document_parse_limits.tree_depth);
    gumbo_destroy_output(output);
    if (too_deep)
        require(HtmlDocument::parse_utf8(utf8).stopped_at().has_value(),
                "a tree deeper than the depth limit is refused");
}
