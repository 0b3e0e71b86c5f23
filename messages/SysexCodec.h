#pragma once
// The 7-bit encodings of the system-exclusive messages: packing of 8-bit data, numbers as
// 7-bit groups (most significant first), the 7-bit checksum, and the received-data trace.

#include <QtGlobal>

#include <vector>

using uchar = unsigned char;

// Packed size of n data bytes: 8 bytes for every started group of 7 (0 for n <= 0).
int packedSize(int dataLength);

// Packs length bytes into *out (replaced): group g of 7 data bytes becomes 7 low-7-bit bytes
// (zero-filled in a short last group) followed by a collector holding their top bits, data byte 0
// in bit 6. False, out untouched, when data or out is null or length <= 0.
bool pack7(const uchar* data, int length, std::vector<uchar>* out);

// Inverse of pack7 when the data length is not known: packedLength must be a non-zero multiple
// of 8 of 7-bit bytes; *out (replaced) gets 7 bytes per group, padding of a short last group
// included. False, out untouched, otherwise.
bool unpack7(const uchar* packed, int packedLength, std::vector<uchar>* out);

// Inverse of pack7 for a known data length: packedLength must equal packedSize(dataLength),
// every byte must be 7-bit and the padding of a short last group (its unused data bytes and
// collector bits) must be zero. *out (replaced) gets exactly dataLength bytes. False, out
// untouched, otherwise.
bool unpack7(const uchar* packed, int packedLength, int dataLength, std::vector<uchar>* out);

// Cuts 7-per-group unpacked data (unpack7 without a length) to dataLength bytes. False, data
// untouched, unless it holds exactly the groups packedSize(dataLength) packs and the padding of
// a short last group is zero; so it accepts what unpack7 with that length accepts.
bool fitUnpacked(std::vector<uchar>* data, int dataLength);

// Index of the first byte with its top bit set, -1 when every byte is 7-bit.
int firstHighByte(const uchar* data, int length);

// Packs and appends to message; false, appending nothing, when length <= 0 or data is null.
bool appendPacked(const uchar* data, int length, std::vector<uchar>& message);

// A number as 2, 3 or 5 seven-bit bytes, most significant first. The value is first cut to
// 8, 16 or 32 bits, so no byte ever has its top bit set.
void append8(quint32 value, std::vector<uchar>& message);
void append16(quint32 value, std::vector<uchar>& message);
void append32(quint32 value, std::vector<uchar>& message);

// Read 2, 3 or 5 bytes as 7-bit groups into an 8-, 16- or 32-bit number (bytes are not masked).
// On success the cursor moves on and remaining drops by the bytes used; with too few bytes
// remaining (or a null argument) they fail and move nothing.
bool read8(const uchar*& cursor, int& remaining, quint8* result);
bool read16(const uchar*& cursor, int& remaining, quint16* result);
bool read32(const uchar*& cursor, int& remaining, quint32* result);

// Sum of message[first..last] negated, low 7 bits; 0 when the range is not inside the message.
uchar checksum7(const std::vector<uchar>& message, int first, int last);
// The same over a plain byte range of length bytes.
uchar checksum7(const uchar* data, int length, int first, int last);

// Debug trace "  RX: " followed by "%02X " for every byte.
void traceReceived(const uchar* data, int length);

// A received message goes to ParameterChange when this holds: at least 8 bytes, kind nibble
// 0x1 or 0x3 in byte 2, bytes 3 and 4 are 3E 14.
bool isParameterMessage(const uchar* data, int length);
