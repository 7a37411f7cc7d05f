#pragma once

#include "DownloadJob.h"

#include <QVector>

#include <functional>

// How a video of known length is cut into pieces, one connection each, and cut again so that
// every connection has bytes to fetch until the last one is in.

// The pieces a new video starts with: as many as there are connections, none smaller than
// smallest (one piece for a file too small to share).
QVector<FilePiece> first_pieces(qint64 total, int connections, qint64 smallest);

// Cuts the running piece with the most bytes left in two, when each half keeps at least
// smallest bytes: the piece keeps its first half, and a new piece after it takes the second.
// Returns the new piece's index, or -1 when no piece is worth cutting.
int split_largest(QVector<FilePiece> &pieces, const std::function<bool(qint64 start)> &running,
                  qint64 smallest);

// Every byte of every piece is in.
bool all_done(const QVector<FilePiece> &pieces);

qint64 bytes_done(const QVector<FilePiece> &pieces);
