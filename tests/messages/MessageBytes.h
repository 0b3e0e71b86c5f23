#pragma once
// Byte helpers for the message suites: messages are written as in the catalogue, hexadecimal
// bytes with "id" standing for the manufacturer id, and compared as hex text so that a mismatch
// shows both messages.

#include <QByteArray>
#include <QString>

#include <vector>

#include "messages/CommandIds.h"

using uchar = unsigned char;

inline std::vector<uchar> bytes(const QByteArray& hexText)
{
    QByteArray text = hexText;
    text.replace("id", QByteArray::number(MANUFACTURER_ID, 16));
    const QByteArray raw = QByteArray::fromHex(text);
    return std::vector<uchar>(raw.begin(), raw.end());
}

inline QByteArray hexOf(const uchar* data, int length)
{
    return QByteArray(reinterpret_cast<const char*>(data), length).toHex(' ').toUpper();
}

inline QByteArray hexOf(const std::vector<uchar>& v)
{
    return hexOf(v.data(), int(v.size()));
}

inline QByteArray hexOf(const QByteArray& hexText)
{
    return hexOf(bytes(hexText));
}
