#pragma once

#include <QByteArray>

#include <functional>
#include <vector>

// A page shaped to make the HTML parser slow.
struct HostilePageShape {
    const char *name;
    // Builds a page of about the given size.
    std::function<QByteArray(int)> page;
};

// The classic shapes, and those that stay legal under the parser's depth limit and grow
// only with the size: nesting just under the limit, then endless unmatched end tags,
// formatting elements re-opened in every block there, elements with attributes just under
// the limit, and tables at that depth.
const std::vector<HostilePageShape> &hostile_page_shapes();
