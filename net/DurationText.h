#pragma once

#include <QString>

#include <chrono>

// A duration as the user reads it in a message: "2分钟", "3秒", "500毫秒"; the largest
// unit that shows it exactly.
QString duration_text(std::chrono::milliseconds duration);
