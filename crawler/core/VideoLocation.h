#pragma once

#include "JsonValue.h"

#include <QRegularExpression>
#include <QString>

#include <optional>

class HtmlDocument;

// Where a course's video is: its id on the play page and its file address in the
// video information.
namespace video_location {

// "var videoid = '(.*?)';", dot matching line breaks.
const QRegularExpression &video_id_expression();

// Group 1 of the first match in the first script whose own text matches; nothing when
// no script does.
std::optional<QString> video_id(const HtmlDocument &play_page);

// data.MediaServerInfo.DownloadURL directly followed by data.VideoPlayFiles[0].VideoURL.
// Throws JsonAccessError.
QString mp4_address(const JsonValue &video_information);

} // namespace video_location
