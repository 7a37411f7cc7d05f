#pragma once

#include <QString>

// An HTTP status as the user reads it: "网站答复 404（没有这个页面）".
QString server_answer_text(long status);

// Whether the status says that the page is not what the server holds: a client's or the
// server's error (400 and above).
bool is_error_status(long status);
