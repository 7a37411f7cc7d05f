#pragma once

#include "ByteSizeText.h"
#include "Worker.h"

#include <QString>

// A job's state as its row in the window says it: "等待", "下载中", "完成", "失败：<reason>",
// with the reason it waits when it waits for a try or for its server. How far it got and how
// fast it goes have columns of their own.
QString job_state_text(const Worker::Row &row);

// A transfer rate: "1.20 MB/秒".
QString speed_text(double bytes_per_second);

// How long a download still takes at its speed: "45秒", "3分05秒", "2小时07分".
QString time_left_text(qint64 seconds);
