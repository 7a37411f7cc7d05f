#pragma once

#include <QString>

#include <curl/curl.h>

// Why a transfer that curl ended with result failed, in words a parent can act on: what
// happened and what to do. Curl's own words are for whoever helps them and never stand in
// for these.
QString network_failure_text(CURLcode result);

// A server's answer other than the video, named by its status (such as "HTTP 503"); passing
// says whether another try may get the video.
QString refusal_text(long status, bool passing);
