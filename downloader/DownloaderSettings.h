#pragma once

#include "Worker.h"

#include <QString>
#include <QStringList>

// The downloader's own settings file, downloader.ini in the queue's folder, for whoever needs
// other connection numbers than the downloader's own (a school's shared line); the program
// never writes it, so a parent never meets it. Its keys, at the top level, are whole numbers:
// videos_at_once (1 to 16), connections_per_video (1 to 16) and connections_per_server
// (1 to 64).

// Where the settings file of the queue in queue_folder is.
QString downloader_settings_path(const QString &queue_folder);

// Puts the file's numbers into options, its keys known whatever their case. A missing file,
// key or value leaves what options holds; so does a value that is not a whole number in its
// key's range, which gives one line in Chinese saying what is used instead. A file that cannot
// be read, lines that are no settings and keys the downloader does not know give one line
// each too. Returns those lines.
QStringList read_downloader_settings(const QString &queue_folder, Worker::Options &options);
