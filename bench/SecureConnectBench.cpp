// The longest the event loop is held while a run opens its first secure connection: a fetch
// of an https address through the run's session, from a TLS server on loopback, while a
// 1 ms timer notes the largest gap between two of its ticks. The server's certificate is
// one of its own, which no system certificate signs, so the fetch ends refused once the
// certificate is checked; everything the client does before that (the certificates it
// trusts read in, the handshake) is what a real secure site costs it too.
#include "HttpClient.h"

#include <benchmark/benchmark.h>

#define CPPHTTPLIB_OPENSSL_SUPPORT
#include <httplib.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A key and a self-signed certificate for 127.0.0.1, written as PEM files into folder.
bool write_server_identity(const QString &key_path, const QString &certificate_path)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
    if (!key || !certificate)
        return false;
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24L * 3600);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME *name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0)
        return false;
    const auto write = [](const QString &path, auto &&write_pem) {
        std::unique_ptr<FILE, decltype(&std::fclose)> file(
            std::fopen(path.toLocal8Bit().constData(), "wb"), std::fclose);
        return file && write_pem(file.get()) == 1;
    };
    return write(key_path,
                 [&](FILE *file) {
                     return PEM_write_PrivateKey(file, key.get(), nullptr, nullptr, 0, nullptr,
                                                 nullptr);
                 })
        && write(certificate_path,
                 [&](FILE *file) { return PEM_write_X509(file, certificate.get()); });
}

void secure_connect_hold(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString key = folder.filePath(QStringLiteral("key.pem"));
    const QString certificate = folder.filePath(QStringLiteral("certificate.pem"));
    if (!write_server_identity(key, certificate)) {
        state.SkipWithError("cannot make the server's certificate");
        return;
    }
    httplib::SSLServer server(certificate.toLocal8Bit().constData(), key.toLocal8Bit().constData());
    server.Get("/", [](const httplib::Request &, httplib::Response &response) {
        response.set_content("<html></html>", "text/html");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    // Bound and listening already: a connection waits in the backlog until the server takes it.
    std::thread serving([&server] { server.listen_after_bind(); });
    const QString url = QStringLiteral("https://127.0.0.1:%1/").arg(port);

    double longest_gap_ms = 0;
    bool refused = true;
    for (auto _ : state) {
        // A session of its own each time, as each run has: its first connection pays in full.
        HttpSession session;
        QEventLoop loop;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        Clock::time_point last_tick = Clock::now();
        double gap_ms = 0;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            gap_ms = std::max(gap_ms,
                              std::chrono::duration<double, std::milli>(now - last_tick).count());
            last_tick = now;
        });
        ticker.start(1);
        // Started from the loop, so that the timer's first tick comes before the fetch.
        QTimer::singleShot(2, [&] {
            session.get(url, {}, {}, [&](const HttpResult &result) {
                refused = refused && std::holds_alternative<FetchError>(result);
                loop.quit();
            });
        });
        loop.exec();
        gap_ms = std::max(
            gap_ms, std::chrono::duration<double, std::milli>(Clock::now() - last_tick).count());
        longest_gap_ms = std::max(longest_gap_ms, gap_ms);
    }
    server.stop();
    serving.join();
    if (!refused)
        state.SkipWithError("a certificate that nothing signs was accepted");
    state.counters["longest_gap_ms"] = longest_gap_ms;
}

} // namespace

BENCHMARK(secure_connect_hold)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);
