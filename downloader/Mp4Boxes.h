#pragma once

#include <QIODevice>

// What an MP4 file's top-level boxes say of it. A file that starts as an MP4 (its first box
// is "ftyp") is whole only when its boxes, each read from its size field (32 bits, 64 bits
// after a size of 1, or "to the end" for a size of 0), add up exactly to its size and one of
// them is "moov", the index without which no player can show it. Only the box headers are
// read.
enum class Mp4Shape {
    // The file does not start as an MP4: only its length can tell whether it is whole.
    NotMp4,
    Whole,
    // Cut short, grown past its boxes, or without its index.
    Broken,
};

// Reads the device from its start to its size(); leaves its position anywhere.
Mp4Shape mp4_shape(QIODevice &file);
