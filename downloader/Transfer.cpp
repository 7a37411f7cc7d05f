#include "Transfer.h"

#include "AnswerFields.h"
#include "CrashSafeFile.h"
#include "CurlSetup.h"
#include "DiskTrouble.h"
#include "Mp4Boxes.h"
#include "NetworkFailureText.h"
#include "StartOverReason.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <optional>
#include <stdexcept>

namespace {

// Curl's own buffer: large pieces mean few calls per megabyte on a fast line.
constexpr long receive_buffer_bytes = 256L * 1024;

QString empty_file_reason()
{
    return QStringLiteral("服务器给的视频是空的（0 字节）");
}

QString mismatch_reason()
{
    return QStringLiteral("服务器给的片段对不上");
}

} // namespace

Transfer::Transfer(const DownloadJob &job, std::optional<qint64> written,
                   const Deadlines &deadlines, qint64 pieces_from, Identified identified)
    : easy_(nullptr, curl_easy_cleanup), identified_(std::move(identified)),
      url_(QUrl(job.url).toEncoded()), headers_(nullptr, curl_slist_free_all),
      partial_(job.partial_path()), kept_validator_(job.validator), kept_total_(job.total_length),
      pieces_from_(pieces_from)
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
    opened_with_ = partial_.size();
    offset_ = opened_with_;
    // Bytes of a known length are resumed only with a validator that makes the server send
    // the rest of the same file or the whole new one (as browsers do). Without a length, a
    // range past the end is also how the file is proven whole; an answer with bytes to such
    // a range is kept only with a validator.
    const bool resumable =
        kept_total_ < 0 || (!kept_validator_.isEmpty() && offset_ <= kept_total_);
    const bool as_written = !written || *written == offset_;
    if (offset_ > 0 && (!resumable || !as_written)) {
        if (!partial_.resize(0))
            throw std::runtime_error(QStringLiteral("无法在文件夹 %1 里写入文件：%2")
                                         .arg(job.folder, partial_.errorString())
                                         .toStdString());
        offset_ = 0;
    }
    partial_.seek(offset_);

    easy_.reset(curl_easy_init());
    if (!easy_)
        throw std::runtime_error("网络功能无法启动");
    CURL *easy = easy_.get();
    set_up_transfer(easy,
                    {url_.constData(), deadlines.connect_time, 10, &Transfer::on_header,
                     &Transfer::on_body, this});
    // A server that holds a transfer without getting anywhere (silent after the request, or a
    // trickle) costs only this try, not a transfer slot for as long as it likes.
    give_up_below(easy, deadlines.slowest_bytes_per_second, deadlines.stall_time);
    on_request_ready(easy, &Transfer::on_connected, this);
    receive_in_pieces_of(easy, receive_buffer_bytes);
    // The file's own bytes, not a compressed form of them: ranges and lengths count those.
    headers_.reset(curl_slist_append(nullptr, "Accept-Encoding: identity"));
    // A plain range rather than curl's resume, which gives up on a server that answers with
    // the whole file; this one takes the whole file and starts over.
    if (offset_ > 0) {
        range_ = QByteArray::number(offset_) + '-';
        ask_for_range(easy, range_.constData());
        if (!kept_validator_.isEmpty())
            headers_.reset(curl_slist_append(
                headers_.release(), ("If-Range: " + kept_validator_.toLatin1()).constData()));
    }
    if (!headers_)
        throw std::runtime_error("网络功能无法启动");
    send_header_fields(easy, headers_.get());
}

int Transfer::on_connected(void *self, char *, char *, int, int)
{
    static_cast<Transfer *>(self)->connected_ = true;
    return CURL_PREREQFUNC_OK;
}

bool Transfer::partial_intact() const
{
    const QFileInfo named(partial_.fileName());
    return partial_.size() == received() && named.exists() && named.size() == received();
}

size_t Transfer::on_header(char *data, size_t size, size_t count, void *self)
{
    auto *receiver = static_cast<Transfer *>(self);
    if (receiver->header_.take(QByteArray(data, static_cast<int>(size * count))))
        receiver->got_answer_ = true;
    if (!receiver->answer_judged_ && final_header_in(receiver->easy_.get(), receiver->header_)) {
        receiver->judge_answer();
        // An answer that is not to be kept is left here: a refusal's page may be slow to come.
        if (receiver->verdict_)
            return 0;
    }
    return size * count;
}

size_t Transfer::on_body(char *data, size_t size, size_t count, void *self)
{
    auto *transfer = static_cast<Transfer *>(self);
    if (!transfer->answer_judged_)
        transfer->judge_answer();
    if (transfer->verdict_)
        return 0;
    const qint64 length = static_cast<qint64>(size) * static_cast<qint64>(count);
    // Another program may shorten the file while it is written: bytes written on at the old
    // offset would leave a hole the size of what was there, and make the file as long as the
    // video again. Each piece goes only where the file ends, which is where it belongs. (A file
    // removed or replaced by name leaves this handle alone; the check before the rename sees
    // it.)
    if (transfer->partial_.size() != transfer->received()) {
        transfer->start_over(partial_file_changed_reason());
        return 0;
    }
    if (transfer->partial_.write(data, length) != length) {
        transfer->write_failed_ = true;
        return 0;
    }
    transfer->written_ += length;
    return size * count;
}

void Transfer::judge_answer()
{
    using Kind = Outcome::Kind;
    answer_judged_ = true;
    CURL *easy = easy_.get();
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    const std::optional<ContentRange> range = content_range(header_.content_range);

    if (status == 416) {
        // Nothing lies past the partial file's end: it is whole when the server's file is
        // as long as it, and the same file.
        if (offset_ > 0 && range && range->total == offset_
            && (kept_total_ < 0 || kept_total_ == offset_)) {
            total_ = offset_;
            verdict_ = Outcome{Kind::Complete, {}};
        } else {
            start_over(server_file_changed_reason());
        }
        return;
    }
    if (status != 200 && status != 206) {
        const bool passing = worth_another_try(status);
        verdict_ = Outcome{passing ? Kind::TryAgain : Kind::Failed, refusal_text(status, passing)};
        if (passing)
            verdict_->retry_after = header_.retry_wait();
        return;
    }
    if (!header_.content_encoding.isEmpty() && header_.content_encoding != "identity") {
        verdict_ = Outcome{Kind::Failed,
                           QStringLiteral("服务器把视频压缩（%1）后才发来，这样的视频不能保存；"
                                          "请告诉学校的网站管理员")
                               .arg(QString::fromLatin1(header_.content_encoding))};
        return;
    }
    const char *type = nullptr;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type);
    const QByteArray content_type = QByteArray(type ? type : "").trimmed().toLower();
    if (content_type.startsWith("text/") || content_type.contains("json")
        || content_type.contains("xml")) {
        verdict_ =
            Outcome{Kind::Failed,
                    content_type.contains("html") ? QStringLiteral("服务器给的是一个网页，不是视频")
                                                  : QStringLiteral("服务器给的不是视频（%1）")
                                                        .arg(QString::fromLatin1(content_type))};
        return;
    }
    const QString validator = validator_of(header_.etag, header_.last_modified);

    if (status == 200) {
        curl_off_t length = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length == 0) {
            verdict_ = Outcome{Kind::Failed, empty_file_reason()};
            return;
        }
        keep_from(0, validator, length);
        if (header_.accepts_ranges)
            go_to_pieces(validator);
        return;
    }
    // A 206 continues the partial file only where it ends and only as the same file; one
    // for a partial file with nothing in it starts the file.
    if (!range || range->start < 0) {
        verdict_ = Outcome{Kind::TryAgain, mismatch_reason()};
        return;
    }
    if (offset_ == 0) {
        if (range->start == 0) {
            keep_from(0, validator, range->total);
            go_to_pieces(validator);
        } else
            verdict_ = Outcome{Kind::TryAgain, mismatch_reason()};
        return;
    }
    const bool same_file = !kept_validator_.isEmpty()
        && (validator.isEmpty() || validator == kept_validator_)
        && (kept_total_ < 0 || range->total == kept_total_);
    if (!same_file)
        start_over(server_file_changed_reason());
    // The same file from elsewhere than asked: the bytes kept are good, and the next try asks
    // again.
    else if (range->start != offset_)
        verdict_ = Outcome{Kind::TryAgain, mismatch_reason()};
    else
        keep_from(offset_, kept_validator_, range->total);
}

void Transfer::go_to_pieces(const QString &validator)
{
    if (!verdict_ && pieces_from_ >= 0 && total_ >= pieces_from_ && !validator.isEmpty())
        verdict_ = Outcome{Outcome::Kind::Pieces, {}};
}

void Transfer::start_over(const QString &reason)
{
    if (!partial_.resize(0) || !partial_.seek(0))
        write_failed_ = true;
    offset_ = 0;
    total_ = -1;
    if (kept_total_ >= 0 || !kept_validator_.isEmpty()) {
        kept_validator_.clear();
        kept_total_ = -1;
        identified_({}, -1);
    }
    verdict_ = Outcome{Outcome::Kind::TryAgain, reason};
}

void Transfer::keep_from(qint64 offset, const QString &validator, qint64 total)
{
    // Old bytes go before the new file's validator is kept: a crash between the two steps
    // leaves an empty partial file, never old bytes under a new validator.
    if (offset != offset_) {
        if (!partial_.resize(offset) || !partial_.seek(offset)) {
            write_failed_ = true;
            verdict_ = Outcome{Outcome::Kind::Failed, {}};
            return;
        }
        offset_ = offset;
    }
    if (validator != kept_validator_ || total != kept_total_) {
        const QString refusal = identified_(validator, total);
        if (!refusal.isEmpty()) {
            verdict_ = Outcome{Outcome::Kind::Failed, refusal};
            return;
        }
        kept_validator_ = validator;
        kept_total_ = total;
    }
    total_ = total;
}

Transfer::Outcome Transfer::finish(const TransferEnd &end)
{
    using Kind = Outcome::Kind;
    const bool flushed = partial_.flush();
    const QString write_error = partial_.errorString();
    Outcome outcome = judge_end(end, partial_.size());
    server_unreachable_ = !got_answer_ && !(connected_ && end.result == CURLE_OPERATION_TIMEDOUT);
    if (outcome.kind == Kind::Complete && !write_failed_ && flushed) {
        if (!partial_intact()) {
            start_over(partial_file_changed_reason());
            outcome = *verdict_;
        } else if (mp4_shape(partial_) == Mp4Shape::Broken) {
            outcome = {
                Kind::Failed,
                QStringLiteral("视频文件不完整（服务器上的文件可能已损坏），已保留，可重试")};
        }
    }
    if (write_failed_ || !flushed || (outcome.kind == Kind::Complete && !sync_to_disk(partial_)))
        outcome = {Kind::Failed,
                   QStringLiteral("写入文件失败（磁盘满了，或文件夹不能写入）：%1")
                       .arg(disk_trouble_text(QFileInfo(partial_).absolutePath(),
                                              qMax<qint64>(total_ - partial_.size(), 0),
                                              write_failed_ || !flushed ? write_error
                                                                        : partial_.errorString()))};
    partial_.close();
    return outcome;
}

Transfer::Outcome Transfer::judge_end(const TransferEnd &end, qint64 size)
{
    using Kind = Outcome::Kind;
    if (write_failed_)
        return {Kind::Failed, {}};
    // The network functions themselves failed (short of memory, most likely): another try
    // goes on from the partial file.
    if (end.multi_failure)
        return {Kind::TryAgain, QStringLiteral("下载器的网络功能出错（电脑的内存可能不够了）")};
    const CURLcode result = end.result;
    // An answer without a body is judged once it is all in.
    if (!answer_judged_ && result == CURLE_OK)
        judge_answer();
    if (verdict_)
        return *verdict_;
    if (network_failure(result)) {
        // The video's answer had begun, whether or not a byte of its body came.
        long status = 0;
        curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
        Outcome cut{Kind::TryAgain, network_failure_text(result)};
        cut.cut_short = status == 200 || status == 206;
        return cut;
    }
    if (result != CURLE_OK) {
        // A redirect to an address that curl cannot follow: of another protocol, or one it
        // cannot even read as an address (as a file: address is on Windows).
        long status = 0;
        curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
        const bool redirected = status >= 300 && status < 400;
        return {Kind::Failed,
                network_failure_text(redirected && result == CURLE_URL_MALFORMAT
                                         ? CURLE_UNSUPPORTED_PROTOCOL
                                         : result)};
    }

    const Kind go_on = made_progress() ? Kind::Continue : Kind::TryAgain;
    if (total_ >= 0) {
        if (size == total_)
            return {Kind::Complete, {}};
        if (size < total_) {
            Outcome cut{go_on,
                        QStringLiteral("文件不完整：收到 %1 字节，服务器说有 %2 字节")
                            .arg(size)
                            .arg(total_)};
            cut.cut_short = true;
            return cut;
        }
        start_over(QStringLiteral("服务器发来的比它说的多，从头下载"));
        return *verdict_;
    }
    if (size == 0)
        return {Kind::Failed, empty_file_reason()};
    // The chunked encoding's last chunk ends the file; an answer that just stops may have
    // been cut off, and a range past its end tells.
    if (header_.chunked)
        return {Kind::Complete, {}};
    return {go_on, QStringLiteral("服务器没有说明文件多长，正在确认文件完整")};
}
