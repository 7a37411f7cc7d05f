#include "DownloadRecord.h"

#include "Console.h"
#include "RecordIndex.h"
#include "RecordText.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <optional>

namespace {

// How much of the record is read at a time while it is indexed.
constexpr qint64 read_piece_bytes = qint64{64} * 1024;

RecordError cannot_write(const QString &record_path)
{
    return RecordError(QStringLiteral("无法写入下载记录：%1\n该课程已跳过。").arg(record_path));
}

RecordError cannot_read(const QString &record_path)
{
    return RecordError(QStringLiteral("无法读取下载记录：%1\n该课程已跳过。").arg(record_path));
}

// What tells a record changed by another program: its size and its time.
struct Stamp {
    qint64 size = -1;
    QDateTime modified;

    static Stamp of(const QFileInfo &info) { return {info.size(), info.lastModified()}; }
    bool operator==(const Stamp &other) const
    {
        return size == other.size && modified == other.modified;
    }
};

// Whether the text of the record ends in id just before the file offset end.
bool ends_in(QFile &record, qint64 end, const QByteArray &id)
{
    // Room for a CR or two among the bytes, which the text leaves out.
    const qint64 start = std::max<qint64>(0, end - id.size() - 16);
    if (!record.seek(start))
        return false;
    QByteArray bytes = record.read(end - start);
    bytes.replace('\r', QByteArray());
    return bytes.endsWith(id);
}

} // namespace

struct DownloadRecord::Lookup {
    std::mutex mutex;
    std::optional<RecordIndex> index;
    // The record as the index knows it.
    Stamp stamp;
};

DownloadRecord::DownloadRecord(QString save_folder)
    : save_folder_(std::move(save_folder)), lookup_(std::make_shared<Lookup>())
{
}

QString DownloadRecord::path() const
{
    return save_folder_ + QStringLiteral("/ydown.txt");
}

void DownloadRecord::ensure_writable() const
{
    // Append mode creates a missing file and leaves existing content untouched, so the check
    // writes no line.
    QFile record(path());
    if (!record.open(QIODevice::Append | QIODevice::Text))
        throw cannot_write(record.fileName());
}

void DownloadRecord::append(const QString &line) const
{
    const QString record_path = path();
    const QString console_line = QStringLiteral("开始写入爬取记录：\n") + line;

    const std::lock_guard<std::mutex> lock(lookup_->mutex);
    // Taken out while the line is written: a record that fails the write is read anew.
    std::optional<RecordIndex> index;
    if (lookup_->stamp == Stamp::of(QFileInfo(record_path)))
        index.swap(lookup_->index);
    lookup_->index.reset();
    QFile record(record_path);
    if (!record.exists()) {
        if (!record.open(QIODevice::WriteOnly | QIODevice::Text))
            throw cannot_write(record_path);
        console::write_line(console_line);
    } else {
        console::write_line(console_line);
        if (!record.open(QIODevice::Append | QIODevice::Text))
            throw cannot_write(record_path);
    }
    const qint64 before = record.size();
    const QByteArray bytes = line.toUtf8() + '\n';
    if (record.write(bytes) != bytes.size() || !record.flush())
        throw cannot_write(record_path);
    record.close();
    if (!index)
        return;
    // The line as it is on disk (with CR LF on Windows) goes into the index.
    QFile written(record_path);
    if (!written.open(QIODevice::ReadOnly) || !written.seek(before))
        return;
    const QByteArray on_disk = written.readAll();
    if (written.error() != QFileDevice::NoError)
        return;
    index->add(on_disk.constData(), on_disk.size());
    index->end_of_file();
    lookup_->stamp = Stamp::of(QFileInfo(record_path));
    lookup_->index.swap(index);
}

bool DownloadRecord::holds(const QString &course_id) const
{
    const QString record_path = path();
    QFile record(record_path);
    if (!record.exists()) {
        if (!record.open(QIODevice::WriteOnly | QIODevice::Text))
            throw RecordError(
                QStringLiteral("无法创建下载记录：%1\n该课程已跳过。").arg(record_path));
        return false;
    }
    // Only a plain file has an end to read to: a device such as /dev/zero has none.
    const QFileInfo info(record_path);
    if (!info.isFile() || !record.open(QIODevice::ReadOnly))
        throw cannot_read(record_path);
    if (course_id.isEmpty())
        return true;
    const QByteArray id = course_id.toUtf8();
    if (!RecordIndex::answers_for(course_id, id))
        return whole_text_holds(record, course_id);

    const std::lock_guard<std::mutex> lock(lookup_->mutex);
    const Stamp now = Stamp::of(info);
    if (!lookup_->index || lookup_->index->id_bytes() != id.size() || !(lookup_->stamp == now)) {
        lookup_->index.reset();
        RecordIndex index(id.size(), now.size);
        QByteArray piece;
        do {
            piece = record.read(read_piece_bytes);
            index.add(piece.constData(), piece.size());
        } while (!piece.isEmpty());
        if (record.error() != QFileDevice::NoError)
            throw cannot_read(record_path);
        index.end_of_file();
        lookup_->index.emplace(std::move(index));
        lookup_->stamp = now;
    }
    for (const qint64 end : lookup_->index->line_ends_for(id)) {
        if (ends_in(record, end, id))
            return true;
    }
    if (id.size() >= RecordIndex::piece_bytes && !lookup_->index->may_hold(id))
        return false;
    // Elsewhere than at a line's end, or too short for the filter: the whole text is searched.
    return whole_text_holds(record, course_id);
}

bool DownloadRecord::whole_text_holds(QFile &record, const QString &course_id) const
{
    record.close();
    if (!record.open(QIODevice::ReadOnly | QIODevice::Text))
        throw cannot_read(record.fileName());
    const QByteArray content = record.readAll();
    if (record.error() != QFileDevice::NoError)
        throw cannot_read(record.fileName());
    return record_text_holds(content, course_id);
}
