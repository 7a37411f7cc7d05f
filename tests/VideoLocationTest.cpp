/*
 * Checks the two steps from a course page to a video's address: video_id reads the id out of the
 * page's scripts, and mp4_address joins the address from the JSON answer. They fail in different
 * ways: a page without an id gives an empty optional, while an answer of the wrong shape throws
 * JsonAccessError.
 */
#include "VideoLocation.h"

#include "HtmlDocument.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

TEST(VideoLocationTest, VideoIdComesFromTheFirstMatchingScript)
{
    struct Case {
        const char *what;
        QString page;
        std::optional<QString> id;
    };
    // The assignment must match exactly, with its letter case and blanks, and must stand inside a
    // script element. An id that is present but empty still counts as found: QString() fills the
    // optional, so that row differs from the nullopt rows.
    const Case cases[] = {
        {"several matching scripts: the first wins",
         "<script>var videoid = 'first';</script><div><script>var videoid = 'second';</script>",
         QStringLiteral("first")},
        {"first match within the script",
         "<script>\nvar a = 1;\nvar videoid = 'one'; var videoid = 'two';\n</script>",
         QStringLiteral("one")},
        {"shortest text up to the closing quote", "<script>var videoid = 'a';b'; x';</script>",
         QStringLiteral("a")},
        {"id spanning a line break", "<script>var videoid = 'ab\ncd';</script>",
         QStringLiteral("ab\ncd")},
        {"empty id", "<script>var videoid = '';</script>", QString()},
        {"earlier scripts without a match are passed over",
         "<script>var other = 'x';</script><script src='a.js'></script>"
         "<script>var videoid = 'late';</script>",
         QStringLiteral("late")},
        {"non-ASCII id", "<script>var videoid = '视频-1';</script>", QStringLiteral("视频-1")},
        {"no script at all", "<p>var videoid = 'x';</p>", std::nullopt},
        {"letter case differs", "<script>var videoId = 'x';</script>", std::nullopt},
        {"blanks differ", "<script>var videoid='x';</script>", std::nullopt},
        {"no closing quote", "<script>var videoid = 'x;</script>", std::nullopt},
        {"empty script", "<script></script>", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(video_location::video_id(HtmlDocument::parse(c.page)), c.id);
    }
}

namespace {

// Wraps data the way the answer carries it, so null becomes ({"code":0,"data":null}), with the
// outer parentheses that parse_without_parentheses has to deal with.
JsonValue information(const char *data)
{
    return JsonValue::parse_without_parentheses(
        QStringLiteral("({\"code\":0,\"data\":%1})").arg(QString::fromUtf8(data)));
}

} // namespace

TEST(VideoLocationTest, Mp4AddressJoinsServerAndFirstFile)
{
    struct Case {
        const char *data;
        QString address;
    };
    // The two parts are joined as they stand: a slash at the end of the first and one at the start
    // of the second give two. Key order and extra keys do not matter, and two empty parts give an
    // empty address, not an error.
    const Case cases[] = {
        {R"({"MediaServerInfo":{"DownloadURL":"http://media.test/"},
             "VideoPlayFiles":[{"VideoURL":"/v/1.mp4"}]})",
         QStringLiteral("http://media.test//v/1.mp4")},
        {R"({"VideoPlayFiles":[{"VideoURL":"v/first.mp4","Size":1},{"VideoURL":"v/second.mp4"}],
             "MediaServerInfo":{"DownloadURL":"http://media.test/","Other":"x"},"Title":"t"})",
         QStringLiteral("http://media.test/v/first.mp4")},
        {R"({"MediaServerInfo":{"DownloadURL":""},"VideoPlayFiles":[{"VideoURL":""}]})", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(video_location::mp4_address(information(c.data)), c.address);
    }
}

TEST(VideoLocationTest, Mp4AddressRejectsMissingOrWrongKinds)
{
    // Each row breaks the path to DownloadURL or to the first file's VideoURL in one place.
    // Nothing is converted: the number 7 is no address, and an object with the key 0 does not
    // stand in for an array.
    const char *broken[] = {
        R"({"MediaServerInfo":{"DownloadURL":"http://m/"},"VideoPlayFiles":[]})",
        R"({"MediaServerInfo":{"DownloadURL":"http://m/"}})",
        R"({"VideoPlayFiles":[{"VideoURL":"/v"}]})",
        R"({"MediaServerInfo":{},"VideoPlayFiles":[{"VideoURL":"/v"}]})",
        R"({"MediaServerInfo":{"DownloadURL":"http://m/"},"VideoPlayFiles":[{}]})",
        R"({"MediaServerInfo":"http://m/","VideoPlayFiles":[{"VideoURL":"/v"}]})",
        R"({"MediaServerInfo":{"DownloadURL":7},"VideoPlayFiles":[{"VideoURL":"/v"}]})",
        R"({"MediaServerInfo":{"DownloadURL":"http://m/"},"VideoPlayFiles":{"0":{"VideoURL":"/v"}}})",
        R"({"MediaServerInfo":{"DownloadURL":"http://m/"},"VideoPlayFiles":["/v"]})",
        R"({"MediaServerInfo":{"DownloadURL":"http://m/"},"VideoPlayFiles":[{"VideoURL":null}]})",
        R"([{"MediaServerInfo":{"DownloadURL":"http://m/"},"VideoPlayFiles":[{"VideoURL":"/v"}]}])",
        "null",
    };
    for (const char *data : broken) {
        SCOPED_TRACE(data);
        EXPECT_THROW(video_location::mp4_address(information(data)), JsonAccessError);
    }
    // Here the answer itself is an array, without the object that information() puts around its
    // data.
    EXPECT_THROW(video_location::mp4_address(JsonValue::parse_without_parentheses("[]")),
                 JsonAccessError);
}
