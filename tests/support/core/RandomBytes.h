#pragma once

#include <QByteArray>

// size bytes that no compression shrinks, the same for the same seed.
QByteArray random_bytes(int size, quint32 seed);
