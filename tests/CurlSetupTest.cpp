#include "CourseSite.h"
#include "CurlMulti.h"
#include "EventWait.h"
#include "HttpClient.h"
#include "QStringPrinter.h"
#include "Transfer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace site_double;

namespace {

// What a page fetch of the crawler came to: the page, or the reason the user reads.
QString crawler_fetch(const QString &url)
{
    HttpSession session;
    std::optional<HttpResult> result;
    session.get(url, {}, FetchLimits{}, [&](HttpResult got) { result = std::move(got); });
    run_events_until([&] { return result.has_value(); });
    if (const auto *error = std::get_if<FetchError>(&*result))
        return error->reason();
    return QString::fromUtf8(std::get<HttpResponse>(*result).body);
}

// What one try of the downloader's transfer came to: the file it kept when it is complete,
// or the reason the user reads.
QString downloader_transfer(const QString &url, const QString &folder)
{
    DownloadJob job;
    job.id = QStringLiteral("1");
    job.url = url;
    job.folder = folder;
    job.file_name = QStringLiteral("第1课.mp4");
    CurlMulti multi;
    // Whole, over one connection: the pieces' connections are set up the same way.
    Transfer transfer(job, std::nullopt, Transfer::Deadlines{}, -1,
                      [](const QString &, qint64) { return QString(); });
    std::optional<Transfer::Outcome> outcome;
    multi.add(transfer.handle(),
              [&](const TransferEnd &end) { outcome.emplace(transfer.finish(end)); });
    run_events_until([&] { return outcome.has_value(); });
    if (outcome->kind != Transfer::Outcome::Kind::Complete)
        return outcome->reason;
    QFile partial(job.partial_path());
    return partial.open(QIODevice::ReadOnly) ? QString::fromUtf8(partial.readAll())
                                             : QStringLiteral("<no file>");
}

} // namespace

// The crawler's fetches and the downloader's transfers are set up alike: redirects are
// followed up to ten, and an address or a redirect that leaves http and https is refused
// before any connection, whatever libcurl itself would follow (ftp:, by default).
TEST(CurlSetupTest, BothClientsFollowTenRedirectsOnlyWithinHttp)
{
    CourseSite site;
    const QByteArray video = "the lesson's video";
    VideoFile file;
    file.bytes = video;
    site.serve_video(QStringLiteral("/media/video.mp4"), file);
    // "/hop/N" is N redirects away from the video.
    site.set_answer(QStringLiteral("/hop/1"), CannedAnswer::redirect("/media/video.mp4"));
    for (int hops = 2; hops <= 11; ++hops)
        site.set_answer(QStringLiteral("/hop/%1").arg(hops),
                        CannedAnswer::redirect("/hop/" + QByteArray::number(hops - 1), 301));
    // A closed port: followed, the redirect would end in a refused connection instead.
    const QString closed_port = [] {
        const CourseSite gone;
        return gone.base_url();
    }();
    QString ftp_address = closed_port;
    ftp_address.replace(QStringLiteral("http:"), QStringLiteral("ftp:"));
    ftp_address += QStringLiteral("/video.mp4");
    site.set_answer(QStringLiteral("/to-ftp"), CannedAnswer::redirect(ftp_address.toUtf8()));

    const QString refused_by_downloader = QStringLiteral(
        "视频地址被转到了下载器不能打开的地址（不是 http 或 https），请告诉学校的网站管理员");
    struct Case {
        const char *name;
        QString url;
        QString crawler_gets;
        QString downloader_gets;
    };
    const Case cases[] = {
        {"ten redirects", site.url(QStringLiteral("/hop/10")), video, video},
        {"eleven redirects", site.url(QStringLiteral("/hop/11")), QStringLiteral("重定向次数过多"),
         QStringLiteral(
             "视频地址转来转去，始终没有到达视频（服务器设置有误），请告诉学校的网站管理员")},
        {"a redirect to ftp", site.url(QStringLiteral("/to-ftp")), QStringLiteral("网址无效"),
         refused_by_downloader},
        {"an ftp address", ftp_address, QStringLiteral("网址无效"), refused_by_downloader},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(crawler_fetch(c.url), c.crawler_gets);
        EXPECT_EQ(downloader_transfer(c.url, folder.filePath(c.name)), c.downloader_gets);
    }
}

// A failure the crawler has no words of its own for is named in curl's, which say more than
// the name of curl's code: here a secure connection to a server that speaks plain HTTP.
TEST(CurlSetupTest, TheCrawlerNamesAFailureInCurlsOwnWords)
{
    const CourseSite site;
    QString secure = site.url(QStringLiteral("/page"));
    secure.replace(QStringLiteral("http:"), QStringLiteral("https:"));
    const QString reason = crawler_fetch(secure);
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_NE(reason, QString::fromUtf8(curl_easy_strerror(CURLE_SSL_CONNECT_ERROR)));
}
