#pragma once

#include <QByteArray>

namespace demo_site {

// A real, tiny MP4 (H.264, 64x64, one second of one colour, about 1.6 KB) that the demo
// site serves as every lesson's video, so that a download manager gets a file a player
// opens. Built into the program from lesson.mp4.
QByteArray sample_video();

constexpr qint64 largest_padded_video = qint64{1} << 30;

// The sample followed by a "free" box that brings it to size bytes: a whole MP4 still, whose
// padding players skip. A size too small for the sample and a box header, or past
// largest_padded_video, gives the sample as it is.
QByteArray padded_sample_video(qint64 size);

} // namespace demo_site
