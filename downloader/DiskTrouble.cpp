#include "DiskTrouble.h"

#include "ByteSizeText.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

// The drive as the user knows it: "C:" on Windows, the mount point elsewhere.
QString drive_name(const QStorageInfo &storage)
{
    QString root = QDir::toNativeSeparators(storage.rootPath());
#ifdef Q_OS_WIN
    if (root.size() == 3 && root.endsWith(QLatin1String(":\\")))
        root.chop(1);
#endif
    return root;
}

// The nearest folder that is there: a folder not yet made lies on its parent's disk.
QString existing_part(const QString &folder)
{
    QDir dir(QDir::cleanPath(QDir(folder).absolutePath()));
    while (!dir.exists() && !dir.isRoot()) {
        if (!dir.cdUp())
            break;
    }
    return dir.absolutePath();
}

} // namespace

QString disk_trouble_text(const QString &folder, qint64 needed_bytes, const QString &system_reason)
{
    const QString shown = QDir::toNativeSeparators(folder);
    const QStorageInfo storage(existing_part(folder));
    // A file takes whole blocks: a disk with less than one more block free is full for it.
    if (storage.isValid() && storage.isReady()
        && storage.bytesAvailable() < needed_bytes + qMax(storage.blockSize(), 1)) {
        const QString left =
            byte_size_text(static_cast<double>(qMax<qint64>(storage.bytesAvailable(), 0)));
        const QString room = needed_bytes > 0
            ? QStringLiteral("只剩 %1，至少还要 %2")
                  .arg(left, byte_size_text(static_cast<double>(needed_bytes)))
            : QStringLiteral("只剩 %1").arg(left);
        return QStringLiteral(
                   "磁盘 %1 满了（%2 在这个磁盘上）：%3。请删掉一些不要的文件，腾出空间后再试")
            .arg(drive_name(storage), shown, room);
    }
    const QFileInfo info(existing_part(folder));
    if (info.isDir() && !info.isWritable())
        return QStringLiteral("没有权限写入文件夹 %1。请换一个文件夹，或者让这个文件夹可以写入")
            .arg(shown);
    if (system_reason.isEmpty() || system_reason == QLatin1String("Unknown error"))
        return QStringLiteral("无法写入文件夹 %1（磁盘出了问题，或者文件被别的程序占用）")
            .arg(shown);
    return QStringLiteral("无法写入文件夹 %1（系统的说明：%2）").arg(shown, system_reason);
}
