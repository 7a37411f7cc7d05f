#include "VideoFileName.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

const QString extension = QStringLiteral(".mp4");

bool is_refused(QChar c)
{
    if (c == '/' || c == '\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
        return true;
#ifdef Q_OS_WIN
    return QStringLiteral(":*?\"<>|").contains(c);
#else
    return false;
#endif
}

// In the units in which the system's file systems limit a name.
int name_length(const QString &name)
{
#ifdef Q_OS_WIN
    return name.size();
#else
    return name.toUtf8().size();
#endif
}

// Keeps the longest run of whole characters from the start that fits into room: a surrogate
// pair counts as one character. One pass, since a hostile title may be megabytes.
void cut_to_fit(QString &title, int room)
{
    int used = 0;
    int kept = 0;
    while (kept < title.size()) {
        const bool pair = title.at(kept).isHighSurrogate() && kept + 1 < title.size()
            && title.at(kept + 1).isLowSurrogate();
        const int units = pair ? 2 : 1;
        used += name_length(title.mid(kept, units));
        if (used > room)
            break;
        kept += units;
    }
    title.truncate(kept);
}

#ifdef Q_OS_WIN
// Windows trims dots and blanks from the end of a name it is given; the title loses them as
// well, so that what stands before ".mp4" is a name Windows would keep as it is.
void remove_trailing_dots_and_blanks(QString &title)
{
    while (title.endsWith('.') || title.endsWith(' '))
        title.chop(1);
}

// Windows ignores blanks after a device name and everything from its first dot on; the
// superscript digits count as well.
bool is_device_name(const QString &title)
{
    static const QRegularExpression device(
        QStringLiteral("^(CON|PRN|AUX|NUL|(COM|LPT)[1-9\u00b9\u00b2\u00b3]) *(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    return device.match(title).hasMatch();
}
#endif

// Two names that the file system takes for one file.
QString same_file_key(const QString &name)
{
#ifdef Q_OS_WIN
    return name.toCaseFolded();
#else
    return name;
#endif
}

} // namespace

int file_name_room(const QString &folder)
{
#ifdef Q_OS_WIN
    constexpr int longest_path = 259;
    return std::min(longest_file_name, longest_path - static_cast<int>(folder.size()) - 1);
#else
    Q_UNUSED(folder);
    return longest_file_name;
#endif
}

std::optional<QString> video_file_name(const QString &title, int number, int room)
{
    const QString ending =
        (number > 1 ? QStringLiteral(" (%1)").arg(number) : QString()) + extension;
    const int title_room = room - name_length(ending);
    if (title_room < 0)
        return std::nullopt;

    QString name = title;
    for (QChar &c : name) {
        if (is_refused(c))
            c = '_';
    }
    cut_to_fit(name, title_room);
    if (name.isEmpty() && !title.isEmpty())
        return std::nullopt;
#ifdef Q_OS_WIN
    remove_trailing_dots_and_blanks(name);
    if (is_device_name(name)) {
        // The leading "_" takes the place of the title's last character where room is short.
        name.prepend('_');
        cut_to_fit(name, title_room);
        remove_trailing_dots_and_blanks(name);
    }
#endif
    return name + ending;
}

std::optional<QStringList> subject_video_file_names(const QStringList &titles, int room)
{
    QStringList names;
    QSet<QString> taken;
    // The number that a title met again tries first, by the name it gets without one: a title
    // listed a thousand times is not numbered from 2 up a thousand times.
    QHash<QString, int> next_number;
    for (const QString &title : titles) {
        const std::optional<QString> plain = video_file_name(title, 1, room);
        if (!plain)
            return std::nullopt;
        const QString plain_key = same_file_key(*plain);
        int number = next_number.value(plain_key, 2);
        std::optional<QString> name = plain;
        while (taken.contains(same_file_key(*name))) {
            name = video_file_name(title, number++, room);
            if (!name)
                return std::nullopt;
        }
        next_number.insert(plain_key, number);
        taken.insert(same_file_key(*name));
        names << *name;
    }
    return names;
}
