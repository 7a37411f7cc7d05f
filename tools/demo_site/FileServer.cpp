/*
 * Builds one padded video and registers it in files_ for each course that subject_pages yields for
 * shape, overriding that course's video information in site so that it names the file at files_.
 */
#include "FileServer.h"

#include "CatalogPages.h"
#include "SampleVideo.h"

#include <algorithm>

namespace demo_site {

FileServer::FileServer(site_double::CourseSite &site, const CatalogShape &shape,
                       const VideoPace &pace)
{
    using site_double::CoursePiece;
    site_double::VideoFile video;
    video.bytes = padded_sample_video(pace.size);
    if (pace.bytes_per_second) {
        video.pause_per_piece = pause;
        // The bytes due in one pause: 1000000 a second over 125 ms gives 125000. A rate below 8
        // would round down to 0, so the piece is held to at least one byte.
        video.piece_size = std::max<qint64>(1, *pace.bytes_per_second * pause.count() / 1000);
    }
    for (int grade_index = 0; grade_index < grades().size(); ++grade_index) {
        for (int subject_index = 0; subject_index < subjects().size(); ++subject_index) {
            for (const auto &page : subject_pages(grade_index, subject_index, shape)) {
                for (const site_double::Course &course : page) {
                    const QString file = site.target_of(course.id, CoursePiece::Media);
                    files_.serve_video(file, video);
                    site.override_course(course.id, CoursePiece::VideoInformation,
                                         site_double::CannedAnswer::json(
                                             site_double::catalog_pages::video_information(
                                                 files_.base_url(), file)));
                }
            }
        }
    }
}

} // namespace demo_site
