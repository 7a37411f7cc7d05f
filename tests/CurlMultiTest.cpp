#include "CurlMulti.h"
#include "UnacceptingPort.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

TEST(CurlMultiTest, TransfersThatEndInOneActionEachGetTheirCallback)
{
    // Two transfers to a server that never takes their connections, with one deadline: once
    // it has passed for both, curl ends them in one call.
    const UnacceptingPort server;
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.port()) + '/';
    CurlMulti multi;
    std::vector<std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>> easies;
    std::vector<CURLcode> ended;
    QEventLoop loop;
    for (int i = 0; i < 2; ++i) {
        easies.emplace_back(curl_easy_init(), curl_easy_cleanup);
        CURL *easy = easies.back().get();
        curl_easy_setopt(easy, CURLOPT_URL, url.constData());
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 50L);
        multi.add(easy, [&](const TransferEnd &end) {
            ended.push_back(end.result);
            if (ended.size() == 2)
                loop.quit();
        });
    }
    // Curl starts both transfers from its first wake-up, then the deadline passes while the
    // thread is held.
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(200ms);
    // Only a guard: the test fails when the second callback never comes.
    QTimer::singleShot(10s, &loop, &QEventLoop::quit);
    loop.exec();

    ASSERT_EQ(ended.size(), 2u);
    for (const CURLcode result : ended)
        EXPECT_EQ(result, CURLE_OPERATION_TIMEDOUT);
}
