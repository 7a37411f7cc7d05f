#pragma once

#include <QString>

#include <cstddef>

// The cheapest fetch that the crawler's fetch can be held against: libcurl on a fresh
// connection, the crawler's two header fields and curl's Accept-Encoding, the body kept
// and nothing else done with it. Returns the body's size; throws std::runtime_error when
// the fetch fails.
std::size_t bare_fetch(const QString &url);
