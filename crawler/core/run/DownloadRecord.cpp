/*
 * Keeps the record as a UTF-8 text file that each call opens afresh, so calls share only the
 * folder path and the file itself. A hand-off first checks that the file opens for appending, then
 * appends its line, and a later lookup searches the whole content. Each failure surfaces as a
 * RecordError carrying the text for the user.
 */
#include "DownloadRecord.h"

#include "Console.h"
#include "RecordText.h"

#include <QFile>
#include <QFileInfo>

namespace {

RecordError cannot_write(const QString &record_path)
{
    return RecordError(QStringLiteral("无法写入下载记录：%1\n该课程已跳过。").arg(record_path));
}

} // namespace

DownloadRecord::DownloadRecord(QString save_folder) : save_folder_(std::move(save_folder)) {}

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
    // Flushing pushes the buffered bytes out here, so a full disk is reported as a failure now
    // instead of passing unnoticed when the file closes.
    const QByteArray bytes = line.toUtf8() + '\n';
    if (record.write(bytes) != bytes.size() || !record.flush())
        throw cannot_write(record_path);
}

bool DownloadRecord::holds(const QString &course_id) const
{
    const QString record_path = path();
    QFile record(record_path);
    if (!record.exists()) {
        if (!record.open(QIODevice::WriteOnly | QIODevice::Text))
            throw RecordError(
                QStringLiteral("无法创建下载记录：%1\n该课程已跳过。").arg(record_path));
        // A record just created is empty, so no id can be in it.
        return false;
    }
    // Only a plain file has an end to read to: a device such as /dev/zero has none.
    if (!QFileInfo(record_path).isFile() || !record.open(QIODevice::ReadOnly | QIODevice::Text))
        throw RecordError(QStringLiteral("无法读取下载记录：%1\n该课程已跳过。").arg(record_path));
    const QByteArray content = record.readAll();
    // readAll gives no error of its own, only what it got so far; without this check a half-read
    // record could deny an id it holds.
    if (record.error() != QFileDevice::NoError)
        throw RecordError(QStringLiteral("无法读取下载记录：%1\n该课程已跳过。").arg(record_path));
    return record_text_holds(content, course_id);
}
