#pragma once

#include "DocumentParseOptions.h"
#include "FuzzCheck.h"

#include <QByteArray>

#include <utility>
#include <vector>

// The property every page holds under the parser's limits: the tree it builds is never
// deeper than max_tree_depth, besides the one element at which the parser stopped.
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
    require(deepest <= options.max_tree_depth + 1, "the tree stays within the depth limit");
}
