#pragma once
// The device's end of the wire: recognising the updater's requests and building the replies.
// Requests reaching the device are untrusted: parsing reads only inside the message and names
// what is wrong with a malformed one.

#include <QString>

#include <vector>

#include "messages/ReplyDecoders.h"

using uchar = unsigned char;

struct ParsedRequest {
    int cmdId = 0;                  // eCmd_* of the request
    quint16 sectorNumber = 0;       // area setting, erase-and-update, erase, update
    quint32 size = 0;               // area setting
    quint8 checksum = 0;            // area setting: the sector checksum
    quint8 areaChecksum = 0;        // checksum notification
    quint16 blockNumber = 0;        // data transmit, counted from 1
    std::vector<uchar> blockData;   // data transmit, unpacked
    // Metadata: exactly one area header; compound metadata: one per header, possibly none.
    // Each is headerLength bytes as read from the header itself.
    std::vector<std::vector<uchar>> areaHeaders;
};

// Recognises one request message (F0 to F7) of the command catalogue and fills *out (reset
// first). Checks framing, 7-bit bytes, the kind each command is sent as, exact lengths, field
// ranges and, for bulk dumps, the byte count and checksum; area headers must hold
// headerLength = 84 + 16 * sectorCount. expectedBlockLength >= 0 makes the data of a block
// exactly that long (its packing padding must be zero); -1 keeps 7 bytes per packed group.
// On failure returns false and, when error is given, says why.
bool parseRequest(const uchar* data, int length, ParsedRequest* out, QString* error = nullptr,
                  int expectedBlockLength = -1);

// Area header fields the device needs to split and check headers.
constexpr int kAreaHeaderFixedLength = 84;
constexpr int kSectorEntryLength = 16;

// Reply builders. Each returns the whole message, or an empty vector when an argument cannot
// be put on the wire (a status or text byte above 0x7F, a text too long for its field, a
// command id that has no such reply). Parameter replies are sent as changes (byte 2 = 0x10).

// F0 id 10 3E 14 00 70 01 <status> <model name: 16 bytes, NUL-padded> F7 (26 bytes)
std::vector<uchar> buildModelNameReply(quint8 status, const QByteArray& modelName);
// F0 id 10 3E 14 00 70 02 <status> {<area name: 8> <version: 8>} x N F7 (10 + 16N bytes)
std::vector<uchar> buildVersionNumberReply(quint8 status, const QList<VersionRecord>& records);
// F0 id 10 3E 14 00 70 0A 01 <status> F7 (11 bytes)
std::vector<uchar> buildUpdateModeEntryReply(quint8 status);
// F0 id 10 3E 14 00 70 <03|07|05|06> <status> <value:3> F7 (13 bytes) for eCmd_UpdateAreaSetting,
// eCmd_SectorEraseAndUpdate, eCmd_SectorErase, eCmd_SectorUpdate
std::vector<uchar> buildSectorReply(int cmdId, quint8 status, quint16 value);
// F0 id 10 3E 14 00 70 09 <status> F7 (10 bytes)
std::vector<uchar> buildChecksumNotifyReply(quint8 status);
// F0 id 10 3E 14 00 70 04 <status> <sector:3> <size:5> <checksum:2> F7 (20 bytes)
std::vector<uchar> buildUpdateAreaStatusReply(quint8 status, quint16 sectorNumber, quint32 size,
                                              quint8 checksum);
// F0 id 00 3E 00 04 14 00 70 <02|04> <status> <sum> F7 (13 bytes) for eCmd_MetaDataTransmit and
// eCmd_CompoundMetaDataTransmit
std::vector<uchar> buildMetaDataReply(int cmdId, quint8 status);
// F0 id 00 3E 00 07 14 00 70 06 <status> <value:3> <sum> F7 (16 bytes)
std::vector<uchar> buildUpdateDataReply(quint8 status, quint16 value);
