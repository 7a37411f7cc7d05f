#pragma once

#include "DocumentParseOptions.h"
#include "FuzzCheck.h"
#include "HtmlDocument.h"

#include <QByteArray>

#include <algorithm>
#include <utility>
#include <vector>

// The property every page holds under the parser's limits: the program is never given a
// tree deeper than max_tree_depth. The tree is measured here apart from the document.
inline void require_tree_within_depth_limit(const QByteArray &utf8)
{
    const GumboOptions &options = document_parse_options();
    GumboOutput *output =
        gumbo_parse_with_options(&options, utf8.constData(), static_cast<std::size_t>(utf8.size()));
    unsigned int deepest = 0;
    std::vector<std::pair<const GumboNode *, unsigned int>> pending{{output->root, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
            continue;
        deepest = std::max(deepest, depth);
        const GumboVector &children = node->v.element.children;
        for (unsigned int i = 0; i < children.length; ++i)
            pending.emplace_back(static_cast<const GumboNode *>(children.data[i]), depth + 1);
    }
    gumbo_destroy_output(output);
    if (deepest > options.max_tree_depth)
        require(HtmlDocument::parse_utf8(utf8).stopped_at().has_value(),
                "a tree deeper than the depth limit is refused");
}
