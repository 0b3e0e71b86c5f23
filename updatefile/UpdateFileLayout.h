#pragma once
// Byte layout of the update file: every offset and size the loader, the image writer and the
// inspector use. Integers are little-endian; text fields are NUL-padded Latin-1.

#include <QtGlobal>

namespace UpdateFileLayout {

// File header
constexpr qint64 kMagicOffset = 0;
constexpr qint64 kMagicSize = 8;
constexpr qint64 kFormatVersionOffset = 8;
constexpr qint64 kFormatVersionSize = 8;
constexpr qint64 kAreaCountOffset = 16;
constexpr qint64 kFileHeaderSize = 20;

// Area header, relative to the area's start
constexpr qint64 kHeaderLengthOffset = 0;
constexpr qint64 kDataLengthOffset = 4;
constexpr qint64 kModelNameOffset = 8;
constexpr qint64 kModelNameSize = 16;
constexpr qint64 kAreaNameOffset = 24;
constexpr qint64 kAreaNameSize = 8;
constexpr qint64 kReserved1Offset = 32;
constexpr qint64 kReservedTextOffset = 36;
constexpr qint64 kReservedTextSize = 32;
constexpr qint64 kBlockSizeOffset = 68;
constexpr qint64 kVersionOffset = 72;
constexpr qint64 kVersionSize = 8;
constexpr qint64 kSectorCountOffset = 80;
constexpr qint64 kReserved2Offset = 82;
constexpr qint64 kAreaFixedSize = 84;

// Sector entry, relative to the entry's start
constexpr qint64 kSectorNumberOffset = 0;
constexpr qint64 kEraseTimeOffset = 4;
constexpr qint64 kWriteTimeOffset = 6;
constexpr qint64 kSectorSizeOffset = 8;
constexpr qint64 kChecksumOffset = 15;
constexpr qint64 kSectorEntrySize = 16;

// Trailer
constexpr qint64 kCrcSize = 4;

// The largest update file the loader takes. The format has no total size field, but every
// length in it is a 32-bit field and an image carries one device's firmware (the embedded one
// is about 1 MiB); a file past what one such length can count is not an update file.
constexpr qint64 kMaxFileSize = qint64(0xFFFFFFFF);

constexpr char kMagic[] = "MMPFUPDD";

} // namespace UpdateFileLayout
