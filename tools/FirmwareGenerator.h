#pragma once
// Deterministic stand-in firmware: `size` bytes that look like a flash image (instruction-like
// words, address tables, strings, erased and zeroed runs) drawn from a seeded xorshift64*
// generator. The same seed gives the same bytes on every run and platform; every byte value
// occurs in images of a few kilobytes, and the result compresses like real firmware does.

#include <QByteArray>

QByteArray generateFirmware(quint64 seed, qint64 size);
