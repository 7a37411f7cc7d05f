#pragma once

#include <QString>

// A byte count or rate for the user: "512 字节", "3.4 KB", "1.2 MB", "2.05 GB".
QString byte_size_text(double bytes);
