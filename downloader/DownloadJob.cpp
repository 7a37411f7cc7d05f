#include "DownloadJob.h"

#include "JobRules.h"

#include <QDir>
#include <QJsonArray>

#include <algorithm>
#include <stdexcept>

namespace {

const char *state_name(DownloadJob::State state)
{
    switch (state) {
    case DownloadJob::State::Waiting:
        return "waiting";
    case DownloadJob::State::Running:
        return "running";
    case DownloadJob::State::Done:
        return "done";
    case DownloadJob::State::Failed:
        return "failed";
    }
    return "waiting";
}

DownloadJob::State state_from_name(const QString &name)
{
    // Searches through state_name, so the two directions cannot drift apart; a new state has to be
    // added to this list too, or its stored name is rejected.
    for (const auto state : {DownloadJob::State::Waiting, DownloadJob::State::Running,
                             DownloadJob::State::Done, DownloadJob::State::Failed}) {
        if (name == QLatin1String(state_name(state)))
            return state;
    }
    throw std::invalid_argument(QStringLiteral("不认识的任务状态“%1”").arg(name).toStdString());
}

} // namespace

QString DownloadJob::partial_path() const
{
    return folder + '/' + id + QStringLiteral(".part");
}

QString DownloadJob::earlier_partial_path() const
{
    return folder + '/' + file_name + '.' + id + QStringLiteral(".part");
}

QString DownloadJob::target_path() const
{
    return folder + '/' + file_name;
}

QJsonObject DownloadJob::to_json() const
{
    QJsonArray stored_pieces;
    for (const FilePiece &piece : pieces)
        stored_pieces.append(QJsonArray{static_cast<double>(piece.start),
                                        static_cast<double>(piece.end),
                                        static_cast<double>(piece.done)});
    QJsonObject json{{"url", url},
                     {"folder", folder},
                     {"file_name", file_name},
                     {"state", QLatin1String(state_name(state))},
                     {"reason", reason},
                     {"saved_as", saved_as},
                     {"validator", validator},
                     {"total_length", total_length}};
    if (!pieces.isEmpty())
        json.insert("pieces", stored_pieces);
    return json;
}

DownloadJob DownloadJob::from_json(const QString &id, const QJsonObject &json)
{
    DownloadJob job;
    job.id = id;
    job.url = json.value("url").toString();
    job.folder = json.value("folder").toString();
    job.file_name = json.value("file_name").toString();
    job.state = state_from_name(json.value("state").toString());
    job.reason = json.value("reason").toString();
    job.saved_as = json.value("saved_as").toString();
    job.validator = json.value("validator").toString();
    job.total_length = static_cast<qint64>(json.value("total_length").toDouble(-1));
    qint64 covered = 0;
    for (const auto &stored : json.value("pieces").toArray()) {
        const QJsonArray numbers = stored.toArray();
        const FilePiece piece{static_cast<qint64>(numbers.at(0).toDouble(-1)),
                              static_cast<qint64>(numbers.at(1).toDouble(-1)),
                              static_cast<qint64>(numbers.at(2).toDouble(-1))};
        // The pieces cover the file in order, each within itself: a resume trusts their bytes.
        if (numbers.size() != 3 || piece.start != covered || piece.end <= piece.start
            || piece.done < 0 || piece.left() < 0)
            throw std::invalid_argument(QStringLiteral("下载的分段记录不对").toStdString());
        covered = piece.end;
        job.pieces.append(piece);
    }
    if (!job.pieces.isEmpty() && covered != job.total_length)
        throw std::invalid_argument(QStringLiteral("下载的分段记录不对").toStdString());
    check_job_url(job.url);
    check_job_file_name(job.file_name);
    if (!QDir::isAbsolutePath(job.folder))
        throw std::invalid_argument(
            QStringLiteral("保存的文件夹不是完整的路径：%1").arg(job.folder).toStdString());
    if (!job.saved_as.isEmpty())
        check_job_file_name(job.saved_as);
    // The validator goes back to the server in a header line.
    if (std::any_of(job.validator.begin(), job.validator.end(),
                    [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }))
        throw std::invalid_argument(QStringLiteral("文件的标记里有控制字符").toStdString());
    return job;
}
