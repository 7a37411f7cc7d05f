#pragma once

#include <QFile>
#include <QString>

#include <memory>
#include <stdexcept>

// A failure the run reports to the user; what() holds the message as UTF-8.
class DispatchError : public std::runtime_error {
public:
    explicit DispatchError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A record file that cannot be made, read or written.
class RecordError : public DispatchError {
    using DispatchError::DispatchError;
};

// The record "ydown.txt" in the save folder: one line per course handed off, its title and
// id run together, so that a later run can tell what it already did.
//
// A lookup answers as a search of the whole text would, but the record is read once into an
// index (RecordIndex) that the lines written here keep up to date; it is read again only when
// its size or time shows that another program changed it. Copies share the index, and may
// look up on another thread.
class DownloadRecord {
public:
    explicit DownloadRecord(QString save_folder);

    QString path() const;
    // Appends one record line (create_write_txt); throws RecordError when the record cannot
    // be written.
    void append(const QString &line) const;
    // Whether the record holds the id (exist_id); makes an empty record where there is none.
    // Throws RecordError when it cannot be made or read.
    bool holds(const QString &course_id) const;
    // Throws RecordError unless the record can take a line.
    void ensure_writable() const;

private:
    struct Lookup;

    // The search of the whole text, for what the index cannot answer; record is open.
    bool whole_text_holds(QFile &record, const QString &course_id) const;

    QString save_folder_;
    std::shared_ptr<Lookup> lookup_;
};
