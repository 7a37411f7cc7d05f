#pragma once

#include "CourseDispatcher.h"
#include "WindowRunHost.h"

class QPushButton;

// The dispatcher of a run started from the window: its boxes are parented to the start
// button, and it waits with the window alive.
class IdmDown : public WindowRunHost, public CourseDispatcher {
public:
    IdmDown(QString download_path, QString idm, QPushButton *btn_down)
        : WindowRunHost(btn_down), CourseDispatcher(std::move(download_path), std::move(idm), *this)
    {
    }
};
