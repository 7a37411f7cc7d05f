#pragma once

#include <QString>

// A folder on a small file system of its own that fill() fills to the last block, as a full
// disk: from then on every write into it fails with "No space left on device", for root too,
// while files may still be made, opened and renamed there; make_room() gives the room back.
// Mounting needs the right to (root on Linux): where it is missing, or on other systems,
// usable() is false and a test has nothing to show with it.
class FullFileSystem {
public:
    explicit FullFileSystem(const QString &folder);
    ~FullFileSystem();
    FullFileSystem(const FullFileSystem &) = delete;
    FullFileSystem &operator=(const FullFileSystem &) = delete;

    bool usable() const { return mounted_; }
    const QString &folder() const { return folder_; }
    // Fills it, all but room_left bytes (whole blocks of 4 KiB: a small file takes one).
    // False when the folder could not be filled.
    bool fill(qint64 room_left = 0);
    void make_room();

private:
    QString folder_;
    QString filler_;
    bool mounted_ = false;
};
