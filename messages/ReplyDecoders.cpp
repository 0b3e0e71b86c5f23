/*
 * Decodes the device's replies from whole messages, using each reply's exact length and fixed
 * offsets. Every per-command decoder checks the length before touching bytes and takes the status
 * byte at a layout-specific offset through takeStatus. It then reads any numeric fields after the
 * status with the read8/read16/read32 cursor helpers. The text replies also pass their fields
 * through sevenBitField and fieldText. decodeReply dispatches by command id, reports through
 * wellFormed whether the decoder accepted the reply, and returns false only for ids that have no
 * decoder.
 */
#include "messages/ReplyDecoders.h"

#include <algorithm>
#include <cstring>

#include "messages/CommandIds.h"
#include "messages/SysexCodec.h"

namespace {

// Reply lengths and status positions, whole message from F0 to F7.
constexpr int kModelNameLength = 26;
constexpr int kUpdateModeEntryLength = 11;
// A sector reply is F0 id 10 3E 14 00 70, the command, the status, three value bytes and F7: 7 + 1
// + 1 + 3 + 1 = 13.
constexpr int kSectorReplyLength = 13;
constexpr int kChecksumReplyLength = 10;
constexpr int kAreaStatusLength = 20;
// Bulk replies add two count bytes and a checksum, so F0 id 00 3E 00 04 14 00 70 type status sum
// F7 is 13 bytes with the status at 10.
constexpr int kMetaDataReplyLength = 13;
constexpr int kDataReplyLength = 16;
// A version reply is 10 fixed bytes plus 16 per record: an 8-byte area name and an 8-byte version.
constexpr int kVersionFixedLength = 10;
constexpr int kVersionRecordLength = 16;
constexpr int kTextField = 8;
constexpr int kModelNameField = 16;

// Accepts only the exact expected length, which keeps statusAt inside the message. The status is
// stored only on acceptance, so a refused reply leaves *status as it was.
bool takeStatus(const uchar* data, int length, int expectedLength, int statusAt, quint8* status)
{
    if (data == nullptr || length != expectedLength)
        return false;
    if (status != nullptr)
        *status = data[statusAt];
    return true;
}

// A text field carries 7-bit characters, as every byte of the message should; a byte with its
// top bit set, padding included, marks the reply as garbled.
bool sevenBitField(const uchar* field, int size)
{
    // An empty range (size 0) passes, which is what lets the version decoder take a status when it
    // has no records.
    return std::all_of(field, field + size, [](uchar b) { return b < 0x80; });
}

// Text of a NUL-padded field, cut at the first NUL.
QString fieldText(const uchar* field, int size)
{
    const void* nul = std::memchr(field, 0, static_cast<size_t>(size));
    // With no NUL the whole field is text; for example 41 42 00 00 … gives "AB". Latin-1 maps each
    // byte to one character, which matches the 7-bit check callers make first.
    const int n = nul ? int(static_cast<const uchar*>(nul) - field) : size;
    return QString::fromLatin1(reinterpret_cast<const char*>(field), n);
}

} // namespace

bool decodeModelNameReply(const uchar* data, int length, quint8* status, QString* modelName)
{
    // The text is checked before the status is taken, so a garbled name leaves *status untouched.
    if (data == nullptr || length != kModelNameLength || !sevenBitField(data + 9, kModelNameField))
        return false;
    // Its result is ignored because the length was already checked above against the same
    // constant.
    takeStatus(data, length, kModelNameLength, 8, status);
    if (modelName != nullptr)
        *modelName = fieldText(data + 9, kModelNameField);
    return true;
}

bool decodeVersionNumberReply(const uchar* data, int length, quint8* status, QList<VersionRecord>* versions)
{
    // Cleared first, so a refused reply never leaves behind records from an earlier call.
    if (versions != nullptr)
        versions->clear();
    // The status sits at 8 for any length that reaches it; below 26 bytes there are no records.
    if (data == nullptr || length < 9)
        return false;
    // Only whole records count: 42 bytes give (42 - 10) / 16 = 2, 30 bytes give 1 with 4 bytes
    // unread, and 25 give 0. At 9 bytes the quotient truncates to 0. The last record ends at 9 +
    // 16n, at most length - 1, so reading stops before F7.
    const int n = std::max(0, (length - kVersionFixedLength) / kVersionRecordLength);
    // Garbled text refuses the whole reply: neither its status nor any record is taken.
    if (!sevenBitField(data + 9, kVersionRecordLength * n))
        return false;
    if (status != nullptr)
        *status = data[8];
    // A reply with no records still hands back its status, but it counts as not well formed.
    if (n == 0)
        return false;
    if (versions != nullptr) {
        versions->reserve(n);
        for (int i = 0; i < n; ++i) {
            // Record i starts 16 bytes after record i - 1. Its first 8 bytes are the area name and
            // the next 8 the version.
            const uchar* record = data + 9 + kVersionRecordLength * i;
            versions->append({fieldText(record, kTextField), fieldText(record + kTextField, kTextField)});
        }
    }
    return true;
}

bool decodeUpdateModeEntryReply(const uchar* data, int length, quint8* status)
{
    return takeStatus(data, length, kUpdateModeEntryLength, 9, status);
}

bool decodeSectorReply(const uchar* data, int length, quint8* status, quint16* value)
{
    // The value is optional. A null value pointer, or a value that read16 refuses, still yields
    // true with the status stored.
    if (!takeStatus(data, length, kSectorReplyLength, 8, status))
        return false;
    // The value fills the three bytes after the status, offsets 9 to 11, just before F7 at 12.
    const uchar* cursor = data + 9;
    int remaining = 3;
    quint16 v = 0;
    if (value != nullptr && read16(cursor, remaining, &v))
        *value = v;
    return true;
}

bool decodeChecksumNotifyReply(const uchar* data, int length, quint8* status)
{
    return takeStatus(data, length, kChecksumReplyLength, 8, status);
}

bool decodeUpdateAreaStatusReply(const uchar* data, int length, quint8* status, quint16* sectorNumber,
                                 quint32* size, quint8* checksum)
{
    if (!takeStatus(data, length, kAreaStatusLength, 8, status))
        return false;
    const uchar* cursor = data + 9;
    // The 10 bytes after the status are read in order: sector (3), size (5), checksum (2). Each
    // read advances cursor and remaining, and a field whose read fails is written out as 0.
    int remaining = 10;
    quint16 sector = 0;
    quint32 sz = 0;
    quint8 sum = 0;
    read16(cursor, remaining, &sector);
    read32(cursor, remaining, &sz);
    read8(cursor, remaining, &sum);
    if (sectorNumber != nullptr)
        *sectorNumber = sector;
    if (size != nullptr)
        *size = sz;
    if (checksum != nullptr)
        *checksum = sum;
    return true;
}

bool decodeMetaDataReply(const uchar* data, int length, quint8* status)
{
    // Count bytes sit at 4–5, the address at 6–8 and the type at 9, which puts the status at 10.
    return takeStatus(data, length, kMetaDataReplyLength, 10, status);
}

bool decodeUpdateDataReply(const uchar* data, int length, quint8* status, quint16* value)
{
    if (!takeStatus(data, length, kDataReplyLength, 10, status))
        return false;
    // The 3-byte value at 11 to 13 comes after the status at 10 and before the checksum at 14 and
    // F7 at 15.
    const uchar* cursor = data + 11;
    int remaining = 3;
    quint16 v = 0;
    if (value != nullptr && read16(cursor, remaining, &v))
        *value = v;
    return true;
}

bool decodeReply(int cmdId, const uchar* data, int length, quint8* status, QList<VersionRecord>* versions,
                 bool* wellFormed)
{
    bool ok = false;
    switch (cmdId) {
    // Only the status is extracted here. The model name, sector values and area fields are
    // available only by calling the individual decoders.
    case eCmd_ModelName: ok = decodeModelNameReply(data, length, status); break;
    case eCmd_VersionNumber: ok = decodeVersionNumberReply(data, length, status, versions); break;
    case eCmd_UpdateModeEntry: ok = decodeUpdateModeEntryReply(data, length, status); break;
    // These four commands share one 13-byte reply layout and differ only in the command byte.
    case eCmd_UpdateAreaSetting:
    case eCmd_SectorEraseAndUpdate:
    case eCmd_SectorErase:
    case eCmd_SectorUpdate: ok = decodeSectorReply(data, length, status); break;
    case eCmd_ChecksumNotify: ok = decodeChecksumNotifyReply(data, length, status); break;
    case eCmd_UpdateAreaStatus: ok = decodeUpdateAreaStatusReply(data, length, status); break;
    case eCmd_MetaDataTransmit:
    case eCmd_CompoundMetaDataTransmit: ok = decodeMetaDataReply(data, length, status); break;
    case eCmd_UpdateDataTransmit: ok = decodeUpdateDataReply(data, length, status); break;
    default: return false;
    }
    // Callers tell a refused reply from an accepted one through this flag, since the return value
    // is true for every id that has a decoder.
    if (wellFormed != nullptr)
        *wellFormed = ok;
    return true;
}
