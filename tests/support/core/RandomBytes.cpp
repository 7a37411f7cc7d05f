/*
 * Keeps the low byte of each 32-bit number from a seeded generator.
 */
#include "RandomBytes.h"

#include <QRandomGenerator>

QByteArray random_bytes(int size, quint32 seed)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(seed);
    for (char &byte : bytes)
        byte = static_cast<char>(generator.generate() & 0xff);
    return bytes;
}
