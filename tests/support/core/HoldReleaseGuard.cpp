/*
 * A background thread polls for the release file, 2000 times 10 ms, and creates it itself if it is
 * still missing.
 */
#include "HoldReleaseGuard.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>

// The members declared before guard_ are ready when its thread starts reading them.
HoldReleaseGuard::HoldReleaseGuard(QString release_file)
    : release_file_(std::move(release_file)), guard_([this] {
          for (int i = 0; i < 2000 && !QFileInfo::exists(release_file_); ++i)
              std::this_thread::sleep_for(std::chrono::milliseconds(10));
          if (!QFileInfo::exists(release_file_)) {
              let_go_by_guard_ = true;
              QFile(release_file_).open(QIODevice::WriteOnly);
          }
      })
{
}

HoldReleaseGuard::~HoldReleaseGuard()
{
    if (guard_.joinable())
        guard_.join();
}

bool HoldReleaseGuard::let_go_by_guard()
{
    if (guard_.joinable())
        guard_.join();
    // Final after the join; later calls skip it.
    return let_go_by_guard_;
}
