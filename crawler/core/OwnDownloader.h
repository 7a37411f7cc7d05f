#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <optional>

// Quorlen's own downloader (the zip's 自带下载器) stands in for IDM on computers without it.
// Unlike IDM, its IDMan.exe tells whether it took the video: it ends with status 0 once the
// job is in its queue, and otherwise with a non-zero status and the reason, in Chinese, on
// standard error ("自带下载器：<reason>", a line each).

// Whether the IDMan.exe at idm_path is Quorlen's own downloader: its worker lies beside it.
bool is_own_downloader(const QString &idm_path);

// Why Quorlen's own downloader did not take the video, from how its IDMan.exe ended, for the
// summary and the box; nothing when it took it.
std::optional<QString> own_downloader_refusal(QProcess::ExitStatus exit_status, int exit_code,
                                              const QByteArray &standard_error);
