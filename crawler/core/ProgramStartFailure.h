#pragma once

#include <QString>

// Why a program could not be started, in words the user can act on: the file is gone, is
// a folder, may not be run, or is no program at all.
QString program_start_failure_reason(const QString &program);
