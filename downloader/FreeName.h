#pragma once

#include <QString>

#include <functional>

// Moves the finished partial file to file_name in folder, or, when a file of that name is
// already there (another course's video, or this one from an earlier run), to the first free
// name of the form "name (2).mp4", "name (3).mp4", ...: a complete file is never replaced,
// also not one that appears at the very moment of the rename. Each name is given to
// before_rename just before the rename to it is tried. Returns the name taken. Throws
// std::runtime_error with a message for the user.
QString move_to_free_name(const QString &partial_path, const QString &folder,
                          const QString &file_name,
                          const std::function<void(const QString &name)> &before_rename);
