#include "Transfer.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <stdexcept>

namespace {

// Curl's own buffer: large pieces mean few calls per megabyte on a fast line.
constexpr long receive_buffer_bytes = 256L * 1024;

// "bytes 100-999/1000" gives 100; -1 when it is not such a range.
qint64 range_start(const QByteArray &content_range)
{
    const QByteArray value = content_range.trimmed();
    if (!value.startsWith("bytes "))
        return -1;
    const int dash = value.indexOf('-');
    bool ok = false;
    const qint64 start = value.mid(6, dash - 6).trimmed().toLongLong(&ok);
    return ok && dash > 6 ? start : -1;
}

QString status_reason(long status)
{
    switch (status) {
    case 404:
    case 410:
        return QStringLiteral("服务器上没有这个视频（HTTP %1）").arg(status);
    case 401:
    case 403:
        return QStringLiteral("服务器不允许下载这个视频（HTTP %1）").arg(status);
    default:
        return QStringLiteral("服务器拒绝了下载（HTTP %1）").arg(status);
    }
}

bool worth_another_try(long status)
{
    return status == 408 || status == 429 || status >= 500;
}

bool network_failure(CURLcode result)
{
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return true;
    default:
        return false;
    }
}

} // namespace

Transfer::Transfer(const DownloadJob &job)
    : easy_(nullptr, curl_easy_cleanup), url_(QUrl(job.url).toEncoded()),
      partial_(job.partial_path())
{
    if (!QDir().mkpath(job.folder))
        throw std::runtime_error(QStringLiteral("无法建立文件夹 %1（没有写入权限，或磁盘有问题）")
                                     .arg(job.folder)
                                     .toStdString());
    // Curl hands over large pieces: Qt's write buffer would only copy each once more.
    if (!partial_.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw std::runtime_error(QStringLiteral("无法在文件夹 %1 里写入文件：%2")
                                     .arg(job.folder, partial_.errorString())
                                     .toStdString());
    offset_ = partial_.size();
    opened_with_ = offset_;
    partial_.seek(offset_);

    easy_.reset(curl_easy_init());
    if (!easy_)
        throw std::runtime_error("网络功能无法启动");
    CURL *easy = easy_.get();
    curl_easy_setopt(easy, CURLOPT_URL, url_.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 15L);
    // A server that sends nothing for half a minute has lost the connection.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, receive_buffer_bytes);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, curl_detail_);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // A plain range rather than curl's resume, which gives up on a server that answers with
    // the whole file; this one takes the whole file and starts over.
    if (offset_ > 0) {
        range_ = QByteArray::number(offset_) + '-';
        curl_easy_setopt(easy, CURLOPT_RANGE, range_.constData());
    }
}

size_t Transfer::on_header(char *data, size_t size, size_t count, void *self)
{
    auto *transfer = static_cast<Transfer *>(self);
    const QByteArray line(data, static_cast<int>(size * count));
    // Each answer of a redirect chain starts with its status line.
    if (line.startsWith("HTTP/")) {
        transfer->got_answer_ = true;
        transfer->content_range_.clear();
    } else if (line.toLower().startsWith("content-range:"))
        transfer->content_range_ = line.mid(14);
    return size * count;
}

size_t Transfer::on_body(char *data, size_t size, size_t count, void *self)
{
    auto *transfer = static_cast<Transfer *>(self);
    if (!transfer->answer_checked_) {
        transfer->answer_checked_ = true;
        if (!transfer->accept_answer())
            return 0;
    }
    const qint64 length = static_cast<qint64>(size) * static_cast<qint64>(count);
    if (transfer->partial_.write(data, length) != length) {
        transfer->write_failed_ = true;
        return 0;
    }
    transfer->written_ += length;
    return size * count;
}

bool Transfer::accept_answer()
{
    CURL *easy = easy_.get();
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    const char *type = nullptr;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type);
    const QByteArray content_type = QByteArray(type ? type : "").trimmed().toLower();
    if (content_type.startsWith("text/") || content_type.contains("json")
        || content_type.contains("xml")) {
        refusal_ = content_type.contains("html")
            ? QStringLiteral("服务器给的是一个网页，不是视频")
            : QStringLiteral("服务器给的不是视频（%1）").arg(QString::fromLatin1(content_type));
        return false;
    }

    qint64 start = 0;
    if (status == 206) {
        start = range_start(content_range_);
        if (start < 0 || start > offset_) {
            refusal_ = QStringLiteral("服务器给的片段对不上");
            return false;
        }
    }
    // A whole file (200), or a range from earlier than asked: drop what the partial file
    // held beyond where this answer starts.
    if (start != offset_) {
        if (!partial_.resize(start) || !partial_.seek(start)) {
            write_failed_ = true;
            return false;
        }
        offset_ = start;
    }
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    expected_ = length >= 0 ? offset_ + length : -1;
    return true;
}

Transfer::Outcome Transfer::finish(const TransferEnd &end)
{
    using Kind = Outcome::Kind;
    const bool flushed = partial_.flush();
    const QString write_error = partial_.errorString();
    const qint64 size = partial_.size();
    partial_.close();

    if (write_failed_ || !flushed)
        return {Kind::Failed,
                QStringLiteral("写入文件失败（磁盘满了，或文件夹不能写入）：%1").arg(write_error)};
    if (!refusal_.isEmpty())
        return {Kind::Failed, refusal_};
    // The network functions themselves failed (short of memory, most likely): another try
    // goes on from the partial file.
    if (end.multi_failure)
        return {Kind::TryAgain,
                QStringLiteral("网络功能出错：%1")
                    .arg(QString::fromUtf8(curl_multi_strerror(*end.multi_failure)))};
    const CURLcode result = end.result;
    if (result == CURLE_HTTP_RETURNED_ERROR) {
        long status = 0;
        curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
        // The partial file already holds the whole file, or more than the server has now.
        if (status == 416 && offset_ > 0) {
            QFile::remove(partial_.fileName());
            return {Kind::TryAgain, QStringLiteral("服务器上的文件变了，从头下载")};
        }
        return {worth_another_try(status) ? Kind::TryAgain : Kind::Failed, status_reason(status)};
    }
    const QString detail = curl_detail_[0] != '\0' ? QString::fromLocal8Bit(curl_detail_)
                                                   : QString::fromUtf8(curl_easy_strerror(result));
    if (network_failure(result))
        return {Kind::TryAgain, QStringLiteral("网络中断：%1").arg(detail)};
    if (result != CURLE_OK)
        return {Kind::Failed, detail};
    if (expected_ >= 0 && size != expected_)
        return {Kind::TryAgain,
                QStringLiteral("文件不完整：收到 %1 字节，服务器说有 %2 字节")
                    .arg(size)
                    .arg(expected_)};
    return {Kind::Complete, {}};
}
