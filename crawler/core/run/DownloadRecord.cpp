// The save-folder tree and the record file "ydown.txt" of the dispatcher.
#include "CourseDispatcher.h"

#include "Console.h"
#include "RecordText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString CourseDispatcher::record_path() const
{
    return download_path + QStringLiteral("/ydown.txt");
}

QString CourseDispatcher::create_dir(const QString &path)
{
    QString joined = download_path + '/' + path;
    const QFileInfo existing(joined);
    // Something that is not a folder in the subject folder's place would swallow every
    // download of the subject without a word.
    if (existing.exists() ? !existing.isDir() : !QDir().mkpath(joined))
        throw FolderError(QStringLiteral("无法创建文件夹：%1\n该学科已跳过。").arg(joined));
    return joined;
}

namespace {

RecordError cannot_write(const QString &record_path)
{
    return RecordError(QStringLiteral("无法写入下载记录：%1\n该课程已跳过。").arg(record_path));
}

} // namespace

void CourseDispatcher::ensure_record_writable() const
{
    QFile record(record_path());
    if (!record.open(QIODevice::Append | QIODevice::Text))
        throw cannot_write(record.fileName());
}

void CourseDispatcher::create_write_txt(const QString &subject)
{
    const QString path = record_path();
    const QString console_line = QStringLiteral("开始写入爬取记录：\n") + subject;

    QFile record(path);
    if (!record.exists()) {
        if (!record.open(QIODevice::WriteOnly | QIODevice::Text))
            throw cannot_write(path);
        console::write_line(console_line);
    } else {
        console::write_line(console_line);
        if (!record.open(QIODevice::Append | QIODevice::Text))
            throw cannot_write(path);
    }
    const QByteArray line = subject.toUtf8() + '\n';
    if (record.write(line) != line.size() || !record.flush())
        throw cannot_write(path);
}

bool CourseDispatcher::exist_id(const QString &subject_id)
{
    const QString path = record_path();
    QFile record(path);
    if (!record.exists()) {
        if (!record.open(QIODevice::WriteOnly | QIODevice::Text))
            throw RecordError(QStringLiteral("无法创建下载记录：%1\n该课程已跳过。").arg(path));
        return false;
    }
    // Only a plain file has an end to read to: a device such as /dev/zero has none.
    if (!QFileInfo(path).isFile() || !record.open(QIODevice::ReadOnly | QIODevice::Text))
        throw RecordError(QStringLiteral("无法读取下载记录：%1\n该课程已跳过。").arg(path));
    const QByteArray content = record.readAll();
    if (record.error() != QFileDevice::NoError)
        throw RecordError(QStringLiteral("无法读取下载记录：%1\n该课程已跳过。").arg(path));
    return record_text_holds(content, subject_id);
}
