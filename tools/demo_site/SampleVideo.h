#pragma once

#include <QByteArray>

namespace demo_site {

// A real, tiny MP4 (H.264, 64x64, one second of one colour, about 1.6 KB) that the demo
// site serves as every lesson's video, so that a download manager gets a file a player
// opens. Built into the program from lesson.mp4.
QByteArray sample_video();

} // namespace demo_site
