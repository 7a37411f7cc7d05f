#pragma once

#include "ByteSizeText.h"
#include "Worker.h"

#include <QString>

// A job's state as its row in the window says it: "等待", "下载中 45%（1.2 MB/s）", "完成",
// "失败：<reason>".
QString job_state_text(const Worker::Row &row);
