/*
 * Fetches one byte range over a curl handle of its own and writes it straight to its place in the
 * partial file. The constructor prepares the request; while curl runs the handle, on_header and
 * on_body receive the answer, and judge_answer decides once, before anything is written, whether
 * it may be kept. A verdict_ makes the callbacks return 0, which curl reports as an error of its
 * own, so finish looks at verdict_ before curl's result. finish comes last, since it closes the
 * file.
 */
#include "PieceTransfer.h"

#include "AnswerFields.h"
#include "CurlSetup.h"
#include "DiskTrouble.h"
#include "NetworkFailureText.h"
#include "StartOverReason.h"

#include <QFileInfo>
#include <QUrl>

#include <stdexcept>

namespace {

constexpr long receive_buffer_bytes = 256L * 1024;

} // namespace

// at_ starts from asked_from_, so asked_from_ must stay declared before it. asked_end_ keeps the
// end named in the request, while end_ may later be moved by shorten_to.
PieceTransfer::PieceTransfer(const DownloadJob &job, const FilePiece &piece,
                             const Transfer::Deadlines &deadlines)
    : easy_(nullptr, curl_easy_cleanup), url_(QUrl(job.url).toEncoded()),
      headers_(nullptr, curl_slist_free_all), partial_(job.partial_path()),
      validator_(job.validator), total_(job.total_length), start_(piece.start),
      asked_from_(piece.start + piece.done), asked_end_(piece.end), at_(asked_from_),
      end_(piece.end)
{
    // Curl hands over large pieces: Qt's write buffer would only copy each once more.
    if (!partial_.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw std::runtime_error(QStringLiteral("无法在文件夹 %1 里写入文件：%2")
                                     .arg(job.folder, partial_.errorString())
                                     .toStdString());
    easy_.reset(curl_easy_init());
    if (!easy_)
        throw std::runtime_error("网络功能无法启动");
    CURL *easy = easy_.get();
    // Curl gets this as the callbacks' data, so the object must stay at its address while the
    // handle is in use; the deleted copy operations also rule out moving it.
    set_up_transfer(easy,
                    {url_.constData(), deadlines.connect_time, 10, &PieceTransfer::on_header,
                     &PieceTransfer::on_body, this});
    // A piece that gets nowhere costs only its own connection.
    give_up_below(easy, deadlines.slowest_bytes_per_second, deadlines.stall_time);
    receive_in_pieces_of(easy, receive_buffer_bytes);
    // An HTTP range names its last byte, while a piece's end lies one past it: 1000 to 2000 with
    // 300 done asks for 1300-1999.
    range_ = QByteArray::number(asked_from_) + '-' + QByteArray::number(asked_end_ - 1);
    ask_for_range(easy, range_.constData());
    // Offsets count the file's own bytes, so compressed content could not be put in its place.
    headers_.reset(curl_slist_append(nullptr, "Accept-Encoding: identity"));
    if (headers_)
        headers_.reset(curl_slist_append(headers_.release(),
                                         ("If-Range: " + validator_.toLatin1()).constData()));
    if (!headers_)
        throw std::runtime_error("网络功能无法启动");
    // Curl does not copy a header list, so headers_ keeps it for as long as the object lives.
    send_header_fields(easy, headers_.get());
}

// The answer is judged as soon as final_header_in says so; on_body and finish catch the cases
// where that has not happened.
size_t PieceTransfer::on_header(char *data, size_t size, size_t count, void *self)
{
    auto *receiver = static_cast<PieceTransfer *>(self);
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

// Looks at the open file and at the path separately: a file deleted or replaced under its name can
// leave the open one looking right.
bool PieceTransfer::partial_intact() const
{
    const QFileInfo named(partial_.fileName());
    return partial_.size() == total_ && named.exists() && named.size() == total_;
}

size_t PieceTransfer::on_body(char *data, size_t size, size_t count, void *self)
{
    auto *piece = static_cast<PieceTransfer *>(self);
    if (!piece->answer_judged_)
        piece->judge_answer();
    if (piece->verdict_)
        return 0;
    // The file is still the one the pieces go into, of the length it was given: one that
    // another program shortened or grew would take these bytes at the wrong place.
    if (piece->partial_.size() != piece->total_) {
        piece->verdict_ = Outcome{Outcome::Kind::ChangedUnder, partial_file_changed_reason()};
        return 0;
    }
    const qint64 length = static_cast<qint64>(size) * static_cast<qint64>(count);
    // Bytes past end_ belong to another connection's piece: with at_ 1900 and end_ 2000, a block
    // of 256 bytes has only its first 100 written.
    const qint64 wanted = std::min(length, piece->end_ - piece->at_);
    if (!piece->partial_.seek(piece->at_) || piece->partial_.write(data, wanted) != wanted) {
        piece->write_failed_ = true;
        return 0;
    }
    // Moves only after the whole write succeeded, so done() never counts bytes of a failed block.
    piece->at_ += wanted;
    // A piece whose end came forward stops there; the rest is another connection's.
    if (piece->at_ >= piece->end_ && piece->end_ < piece->asked_end_) {
        // Returning 0 breaks off the rest of the answer. A piece that was not shortened is not
        // stopped here: curl ends it by itself, and finish takes CURLE_OK with at_ at end_ as
        // Done.
        piece->verdict_ = Outcome{Outcome::Kind::Done, {}};
        return 0;
    }
    return size * count;
}

void PieceTransfer::judge_answer()
{
    using Kind = Outcome::Kind;
    answer_judged_ = true;
    long status = 0;
    curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
    const QString validator = validator_of(header_.etag, header_.last_modified);
    // An answer without a validator cannot be compared and counts as the same version; the lengths
    // are still checked below.
    const bool same_version = validator.isEmpty() || validator == validator_;
    if (status == 200) {
        // Stays -1 when the server names no length, which is then not held against it.
        curl_off_t length = -1;
        curl_easy_getinfo(easy_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // The whole file for a range: If-Range found another version, or the server gives
        // no (more) ranges.
        if (!same_version || (length >= 0 && length != total_)) {
            verdict_ = Outcome{Kind::Changed, server_file_changed_reason()};
        } else {
            verdict_ = Outcome{Kind::Refused, QStringLiteral("服务器不肯分段下载")};
            verdict_->whole_file = true;
        }
        return;
    }
    if (status == 416) {
        // The range asked for lies outside the server's file, so that file is not the one of
        // total_ bytes the job knows.
        verdict_ = Outcome{Kind::Changed, server_file_changed_reason()};
        return;
    }
    if (status != 206) {
        const bool passing = worth_another_try(status);
        verdict_ = Outcome{passing ? Kind::Refused : Kind::Failed, refusal_text(status, passing)};
        if (passing)
            verdict_->retry_after = header_.retry_wait();
        return;
    }
    // Compared with what was asked, not with end_, which may have moved since: a request for
    // 1300-1999 needs exactly that range and the job's total length.
    const std::optional<ContentRange> range = content_range(header_.content_range);
    if (!same_version || !range || range->total != total_) {
        verdict_ = Outcome{Kind::Changed, server_file_changed_reason()};
        return;
    }
    // Only exactly the bytes asked for, uncompressed, go into the piece.
    if (range->start != asked_from_ || range->end != asked_end_ - 1
        || (!header_.content_encoding.isEmpty() && header_.content_encoding != "identity"))
        verdict_ = Outcome{Kind::Refused, QStringLiteral("服务器给的片段对不上")};
}

// The order of the checks decides the outcome. Disk trouble comes first, because a failed write
// also makes curl report an error; then a failure of the multi handle, then the verdict, and
// curl's own result only when none of these settled it.
PieceTransfer::Outcome PieceTransfer::finish(const TransferEnd &end)
{
    using Kind = Outcome::Kind;
    const bool flushed = partial_.flush();
    Outcome outcome{Kind::Cut, {}};
    if (write_failed_ || !flushed) {
        outcome = {Kind::Failed,
                   QStringLiteral("写入文件失败（磁盘满了，或文件夹不能写入）：%1")
                       .arg(disk_trouble_text(QFileInfo(partial_).absolutePath(), 0,
                                              partial_.errorString()))};
    } else if (end.multi_failure) {
        outcome = {Kind::Cut, QStringLiteral("下载器的网络功能出错（电脑的内存可能不够了）")};
    } else {
        // An answer with an empty body never reaches on_body, so it is judged here before CURLE_OK
        // can count for anything.
        if (!answer_judged_ && end.result == CURLE_OK)
            judge_answer();
        if (verdict_)
            outcome = *verdict_;
        else if (end.result == CURLE_OK && at_ >= end_)
            outcome = {Kind::Done, {}};
        else if (!got_answer_ && end.result == CURLE_COULDNT_CONNECT)
            outcome = {Kind::Refused, network_failure_text(end.result)};
        else if (end.result == CURLE_OK || network_failure(end.result))
            outcome = {Kind::Cut, network_failure_text(end.result)};
        else
            outcome = {Kind::Failed, network_failure_text(end.result)};
    }
    // Applies to every Done, also that of a shortened piece, and runs before close because it asks
    // the open file for its size.
    if (outcome.kind == Kind::Done && !partial_intact())
        outcome = {Kind::ChangedUnder, partial_file_changed_reason()};
    partial_.close();
    return outcome;
}
