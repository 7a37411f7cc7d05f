#pragma once

#include "HtmlDocument.h"
#include "HttpClient.h"
#include "JsonValue.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <variant>

class QPushButton;
class QWidget;

// Course id to cleaned course title, in the order of first insertion; storing an id that
// is already present replaces its title and keeps its place.
class CourseDictionary {
public:
    void insert(const QString &course_id, const QString &title);
    const QStringList &ids() const { return ids_; }
    QString title(const QString &course_id) const { return titles_.value(course_id); }
    bool isEmpty() const { return ids_.isEmpty(); }
    int size() const { return ids_.size(); }

private:
    QStringList ids_;
    QMap<QString, QString> titles_;
};

// A page as the fetcher hands it back: an HTML document, or the video information.
using ParsedPage = std::variant<HtmlDocument, JsonValue>;

// The dispatcher of one download run: it makes the subject folders, reads course lists,
// resolves each course to its video, hands it to the download manager and keeps the
// record "ydown.txt" in the save folder.
class IdmDown {
public:
    IdmDown(QString download_path, QString idm, QPushButton *btn_down);

    // Save folder + "/" + path, created with its missing parents when nothing is there.
    // Returns the joined path; throws FolderError when the folder cannot be made.
    QString create_dir(const QString &path);
    // Appends one record line; throws RecordError when the record cannot be written.
    void create_write_txt(const QString &subject);
    // Whether the record holds the id; throws RecordError when it cannot be made or read.
    bool exist_id(const QString &subject_id);

    // Fetches url and parses it as HTML (flag true) or as the video information (flag
    // false). Throws FetchError, or JsonParseError for text that is not JSON.
    ParsedPage get_html(const QString &url, bool flag = true);

    // Fills dict_course from the list page at url and, for the first page (p == 1),
    // from every further page.
    void get_video_url(CourseDictionary &dict_course, const QString &url, int p);

    // Resolves one course to its video and hands it to the download manager.
    void get_mp4_url(const QString &url, const QString &subject_id, const QString &title,
                     const QString &path);

    // The run's entry for one course: start line, record lookup, repeat prompt, hand-off.
    void down_message_box(QWidget *obj, const QString &url, const QString &subject_id,
                          const QString &subject_name, const QString &path);

    // Test seams; the program keeps the defaults.
    void set_fetch_limits(const FetchLimits &limits) { fetch_limits = limits; }
    void set_hand_off_pauses(std::chrono::milliseconds before_start,
                             std::chrono::milliseconds after_end);

private:
    void show_information(const QString &text) const;
    QString record_path() const;

    QString download_path;
    int yes_to_all = 0;
    QString idm;
    QPushButton *btn_down;

    FetchLimits fetch_limits;
    std::chrono::milliseconds pause_before_start{200};
    std::chrono::milliseconds pause_after_end{1000};
};

// A subject folder that cannot be made; the run reports it and skips the subject.
class FolderError : public std::runtime_error {
public:
    explicit FolderError(const QString &path);
    const QString path;
};

// A record file that cannot be made, read or written.
class RecordError : public std::runtime_error {
public:
    explicit RecordError(const QString &path);
    const QString path;
};
