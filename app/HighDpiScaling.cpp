#include "HighDpiScaling.h"

#include <QGuiApplication>

void enable_high_dpi_scaling()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // Rounded, 150 % would become 200 % (or 100 %): the window would be far too large on a
    // laptop's screen, or its texts cut again.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}
