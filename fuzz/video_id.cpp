// The video id: on a parsed play page within the parser's limits, and the expression on the
// raw text.
#include "FuzzCheck.h"
#include "HtmlDocument.h"
#include "TreeDepth.h"
#include "VideoLocation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = decoded(data, size);
    const QString closing = QStringLiteral("';");

    require_tree_within_depth_limit(text.toUtf8());
    if (const auto id = video_location::video_id(HtmlDocument::parse(text)))
        require(!id->contains(closing), "the id ends at the first closing quote");

    const QRegularExpressionMatch match = video_location::video_id_expression().match(text);
    if (match.hasMatch()) {
        require(!match.captured(1).contains(closing),
                "the raw match ends at the first closing quote");
        require(text.indexOf(QStringLiteral("var videoid = '")) == match.capturedStart(0),
                "the raw match starts at the first opening");
    }
    return 0;
}
