/*
 * Finds a video in two steps: video_id reads the id from a script of the play page, and
 * mp4_address joins the file's address from the JSON that describes the video.
 */
#include "VideoLocation.h"

#include "HtmlDocument.h"

namespace video_location {

const QRegularExpression &video_id_expression()
{
    static const QRegularExpression expression(
        QStringLiteral("var videoid = '(.*?)';"),
        QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption);
    return expression;
}

std::optional<QString> video_id(const HtmlDocument &play_page)
{
    const QRegularExpression &expression = video_id_expression();
    const std::optional<HtmlElement> script = play_page.find_first(
        QStringLiteral("script"), ElementCondition::own_text_matches(expression));
    if (!script)
        return std::nullopt;
    // Matched again because find_first returns the element, not its match. The lazy group stops at
    // the first "';": "var videoid = 'a1';" gives "a1", and empty quotes give an empty string
    // rather than nothing.
    return expression.match(script->own_text().value_or(QString())).captured(1);
}

QString mp4_address(const JsonValue &video_information)
{
    const JsonValue data = video_information.member(QStringLiteral("data"));
    const QString server =
        data.member(QStringLiteral("MediaServerInfo")).member(QStringLiteral("DownloadURL")).text();
    const QString file = data.member(QStringLiteral("VideoPlayFiles"))
                             .at(0)
                             .member(QStringLiteral("VideoURL"))
                             .text();
    // No separator is added, so any "/" between the two must come from the JSON.
    return server + file;
}

} // namespace video_location
