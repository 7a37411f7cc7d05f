#pragma once

#include "CourseSite.h"
#include "DemoCatalog.h"

#include <QtGlobal>

#include <chrono>
#include <optional>

// The demo site's videos made large and slow, so that a download manager is seen at work:
// every course's video comes from a file server of its own, as a real site's videos do, with
// ranges. Apart, since a download manager's many connections to slow files would otherwise
// take every thread the course site has and hold the crawl's pages back.
namespace demo_site {

struct VideoPace {
    // Every video the sample padded to this many bytes (see padded_sample_video).
    qint64 size = 0;
    // Each connection held to this many bytes a second; nothing for as fast as it goes.
    std::optional<qint64> bytes_per_second;
};

class FileServer {
public:
    // Serves the video of every course that fill_site put into site with shape, and has the
    // site's video information point there. Throws std::runtime_error when no port is free.
    FileServer(site_double::CourseSite &site, const CatalogShape &shape, const VideoPace &pace);

    // How often a held connection sends its share of the rate.
    static constexpr std::chrono::milliseconds pause{125};

    // More than a download manager's connections to one server and the ones it keeps idle,
    // as on a real file server: a video's first request never waits for a worker.
    static constexpr int workers = 64;

private:
    site_double::CourseSite files_{0, workers};
};

} // namespace demo_site
