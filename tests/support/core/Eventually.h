#pragma once

#include <functional>

// Waits, up to a minute, for what another process does in its own time; answers whether it
// happened. The thread only sleeps meanwhile: for waits that need no events of this one.
bool eventually(const std::function<bool()> &done);
