#include "VideoFileName.h"

#include <QRegularExpression>

namespace {

const QString extension = QStringLiteral(".mp4");
constexpr int longest_name = 255;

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

// Keeps the longest run of whole characters from the start that fits with the extension: a
// surrogate pair counts as one character. One pass, since a hostile title may be megabytes.
void cut_to_fit(QString &title)
{
    const int room = longest_name - name_length(extension);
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

} // namespace

QString video_file_name(const QString &title)
{
    QString name = title;
    for (QChar &c : name) {
        if (is_refused(c))
            c = '_';
    }
    cut_to_fit(name);
#ifdef Q_OS_WIN
    remove_trailing_dots_and_blanks(name);
    if (is_device_name(name))
        name.prepend('_');
#endif
    return name + extension;
}
