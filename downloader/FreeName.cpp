#include "FreeName.h"

#include "CrashSafeFile.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace {

// The longest name a file system takes: 255 UTF-16 code units on Windows (NTFS, exFAT),
// 255 bytes of UTF-8 elsewhere (ext4 and most Linux file systems).
constexpr int longest_file_name = 255;

// A name's length in the unit of the file system's limit.
int name_length(const QString &name)
{
#ifdef Q_OS_WIN
    return name.size();
#else
    return name.toUtf8().size();
#endif
}

// "name (number).suffix", the name cut at a whole character where the number would push it
// past the file system's limit.
QString numbered(const QString &file_name, int number)
{
    const QFileInfo info(file_name);
    const QString suffix = info.suffix().isEmpty() ? QString() : '.' + info.suffix();
    QString stem = file_name.chopped(suffix.size());
    const QString ending = QStringLiteral(" (%1)").arg(number) + suffix;
    while (!stem.isEmpty() && name_length(stem + ending) > longest_file_name)
        stem.chop(stem.size() >= 2 && QChar(stem.back()).isLowSurrogate() ? 2 : 1);
    return stem + ending;
}

} // namespace

QString move_to_free_name(const QString &partial_path, const QString &folder,
                          const QString &file_name,
                          const std::function<void(const QString &name)> &before_rename)
{
    constexpr int last_number = 999;
    for (int number = 1; number <= last_number; ++number) {
        QString name = number == 1 ? file_name : numbered(file_name, number);
        // Taken names are passed over here only to spare a try; the rename itself is what
        // never replaces.
        if (QFileInfo::exists(folder + '/' + name))
            continue;
        before_rename(name);
        const RenameResult result = rename_without_replacing(partial_path, folder + '/' + name);
        switch (result.kind) {
        case RenameResult::Kind::Renamed:
            return name;
        case RenameResult::Kind::NameTaken:
            continue;
        case RenameResult::Kind::Failed:
            // Removed or moved away while the video came: the partial file went with it.
            if (!QFileInfo(folder).isDir())
                throw std::runtime_error(
                    QStringLiteral(
                        "保存文件夹不见了：%"
                        "1（下载时被删掉或移走了）。点“重试”会重新建立这个文件夹，重新下载")
                        .arg(QDir::toNativeSeparators(folder))
                        .toStdString());
            throw std::runtime_error(QStringLiteral("下载完了，但无法改名为 %1：%2")
                                         .arg(name, result.error)
                                         .toStdString());
        }
    }
    throw std::runtime_error(
        QStringLiteral("文件夹 %1 里已经有太多叫 %2 的文件").arg(folder, file_name).toStdString());
}
