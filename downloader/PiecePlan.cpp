/*
 * Divides a video into byte ranges to fetch side by side, evenly at first and later by halving
 * what is left of a running piece. A piece runs from start up to but not including end, with done
 * counted from start. Both functions keep the pieces in file order, without gaps or overlaps.
 */
#include "PiecePlan.h"

#include <algorithm>

QVector<FilePiece> first_pieces(qint64 total, int connections, qint64 smallest)
{
    // 10 bytes, 4 connections and a smallest of 3 give 10 / 3 = 3 pieces: 0 to 3, 3 to 6 and 6 to
    // 10.
    const qint64 count =
        std::max<qint64>(1, std::min<qint64>(connections, total / std::max<qint64>(smallest, 1)));
    QVector<FilePiece> pieces;
    for (qint64 index = 0; index < count; ++index)
        pieces.append({total * index / count, total * (index + 1) / count, 0});
    return pieces;
}

int split_largest(QVector<FilePiece> &pieces, const std::function<bool(qint64 start)> &running,
                  qint64 smallest)
{
    int largest = -1;
    for (int index = 0; index < pieces.size(); ++index) {
        if (running(pieces[index].start)
            && (largest < 0 || pieces[index].left() > pieces[largest].left()))
            largest = index;
    }
    if (largest < 0 || pieces[largest].left() < 2 * smallest)
        return -1;
    FilePiece &cut = pieces[largest];
    // Only the missing bytes are halved: 0 to 100 with 20 done is cut at 0 + 20 + 40 = 60. The
    // insert may move the vector's storage and leave cut dangling, so cut.end is set before it.
    const qint64 middle = cut.start + cut.done + cut.left() / 2;
    const FilePiece second{middle, cut.end, 0};
    cut.end = middle;
    pieces.insert(largest + 1, second);
    return largest + 1;
}

bool all_done(const QVector<FilePiece> &pieces)
{
    return std::all_of(pieces.begin(), pieces.end(),
                       [](const FilePiece &piece) { return piece.left() == 0; });
}

qint64 bytes_done(const QVector<FilePiece> &pieces)
{
    qint64 done = 0;
    for (const FilePiece &piece : pieces)
        done += piece.done;
    return done;
}
