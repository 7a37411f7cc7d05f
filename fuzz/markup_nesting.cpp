// The nesting guard against the parser itself: a page that the guard lets through never
// makes gumbo build a tree deeper than the limit, besides the html element and its head
// or body, which every document has whatever its markup, and an element that holds no
// other (an img in the deepest element open).
#include "DocumentParseOptions.h"
#include "FuzzCheck.h"
#include "MarkupNesting.h"

#include <limits>
#include <string_view>
#include <vector>

namespace {

// Small enough that short inputs reach it.
constexpr int deepest = 12;

int tree_depth(const GumboNode *document)
{
    int deepest_found = 0;
    std::vector<std::pair<const GumboNode *, int>> pending{{document, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest_found = std::max(deepest_found, depth);
        const GumboVector &children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children
                                                                        : node->v.element.children;
        for (unsigned int i = 0; i < children.length; ++i) {
            const auto *child = static_cast<const GumboNode *>(children.data[i]);
            if (child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE)
                pending.emplace_back(child, depth + 1);
        }
    }
    return deepest_found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The page as the fetcher hands it on: decoded, bad bytes replaced, encoded again.
    const QByteArray page = decoded(data, size).toUtf8();
    const std::string_view markup(page.constData(), static_cast<std::size_t>(page.size()));
    const NestingLimits limits{deepest, std::numeric_limits<std::int64_t>::max() / 2};
    if (markup_nesting_verdict(markup, limits) != NestingVerdict::Parse)
        return 0;
    GumboOutput *output =
        gumbo_parse_with_options(&document_parse_options(), page.constData(), markup.size());
    const int depth = tree_depth(output->document);
    gumbo_destroy_output(&document_parse_options(), output);
    if (depth > deepest + 3)
        std::fprintf(stderr, "tree depth %d, limit %d\n", depth, deepest);
    require(depth <= deepest + 3, "a page the guard lets through is no deeper than the limit");
    return 0;
}
