#include "FreeName.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

QString numbered(const QString &file_name, int number)
{
    const QFileInfo info(file_name);
    const QString suffix = info.suffix();
    const QString stem = suffix.isEmpty() ? file_name : file_name.chopped(suffix.size() + 1);
    const QString name = QStringLiteral("%1 (%2)").arg(stem).arg(number);
    return suffix.isEmpty() ? name : name + '.' + suffix;
}

} // namespace

QString move_to_free_name(const QString &partial_path, const QString &folder,
                          const QString &file_name)
{
    constexpr int last_number = 999;
    for (int number = 1; number <= last_number; ++number) {
        QString name = number == 1 ? file_name : numbered(file_name, number);
        const QString path = folder + '/' + name;
        if (QFile::exists(path))
            continue;
        // Qt's rename never replaces a file that appeared meanwhile; the next name is tried.
        QFile partial(partial_path);
        if (partial.rename(path))
            return name;
        if (QFile::exists(path))
            continue;
        throw std::runtime_error(QStringLiteral("下载完了，但无法改名为 %1：%2")
                                     .arg(name, partial.errorString())
                                     .toStdString());
    }
    throw std::runtime_error(
        QStringLiteral("文件夹 %1 里已经有太多叫 %2 的文件").arg(folder, file_name).toStdString());
}
