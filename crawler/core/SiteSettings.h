#pragma once

#include <QString>

#include <chrono>

// The two base addresses of the course site and its video-information service,
// scheme and host with no trailing "/", and how long a run waits for a site that does not
// answer. Read once at the program's start and handed to the window, which hands them to its
// layout and to every run.
struct SiteSettings {
    QString course_site_base;
    QString video_service_base;
    std::chrono::minutes network_wait{30};

    // Reads each address from the environment (QUORLEN_COURSE_SITE_BASE,
    // QUORLEN_VIDEO_SERVICE_BASE), else from quorlen.ini in ini_folder (keys
    // course_site_base, video_service_base), else from the build's default; an empty value
    // counts as none. A trailing "/" is removed once, with a console warning. The wait is
    // the key network_wait_minutes of quorlen.ini, a whole number of minutes from 1 up;
    // another value leaves the default, with a console warning.
    static SiteSettings load(const QString &ini_folder);
    // The file in ini_folder where a user names the addresses.
    static QString ini_path(const QString &ini_folder);

    // A build made without a course site knows none until the user names one; nothing can
    // be fetched without both addresses.
    bool names_a_site() const
    {
        return !course_site_base.isEmpty() && !video_service_base.isEmpty();
    }
};
