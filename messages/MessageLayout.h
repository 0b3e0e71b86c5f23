#pragma once
// Fixed bytes of the three message layouts and the framing shared by the updater's codecs and
// the device side, so both ends build the same bytes.

#include <QtGlobal>

#include <vector>

using uchar = unsigned char;

constexpr uchar kSysexStart = 0xF0;
constexpr uchar kSysexEnd = 0xF7;
constexpr uchar kLayoutByte = 0x3E;       // byte 3 of every message
constexpr uchar kAddressByte0 = 0x14;     // 14 00 70 follow the header in every layout
constexpr uchar kAddressByte1 = 0x00;
constexpr uchar kAddressByte2 = 0x70;

// High nibble of byte 2.
constexpr uchar kKindBulkDump = 0x00;
constexpr uchar kKindParameterChange = 0x10;
constexpr uchar kKindBulkNoCount = 0x20;
constexpr uchar kKindParameterRequest = 0x30;

constexpr int kBulkOverhead = 11;         // F0 id 00 3E cc cc 14 00 70 ... sum F7
constexpr int kParameterOverhead = 8;     // F0 id k0 3E 14 00 70 ... F7
constexpr int kBulkMaxPayload = 16381;    // the count P + 2 must fit two 7-bit bytes

// Bulk-dump type bytes (first payload byte).
constexpr uchar kBulkTypeMetaData = 0x01;
constexpr uchar kBulkTypeMetaDataReply = 0x02;
constexpr uchar kBulkTypeCompoundMetaData = 0x03;
constexpr uchar kBulkTypeCompoundMetaDataReply = 0x04;
constexpr uchar kBulkTypeData = 0x05;
constexpr uchar kBulkTypeDataReply = 0x06;

// Parameter command bytes (first payload byte) of the requests.
constexpr uchar kCmdByteModelName = 0x01;
constexpr uchar kCmdByteVersionNumber = 0x02;
constexpr uchar kCmdByteAreaSetting = 0x03;
constexpr uchar kCmdByteAreaStatus = 0x04;
constexpr uchar kCmdByteSectorErase = 0x05;
constexpr uchar kCmdByteSectorUpdate = 0x06;
constexpr uchar kCmdByteSectorEraseAndUpdate = 0x07;
constexpr uchar kCmdByteChecksumNotify = 0x08;
constexpr uchar kCmdByteChecksumReply = 0x09;
constexpr uchar kCmdByteMode = 0x0A;      // followed by 01 (update-mode entry) or 02 (restart)
constexpr uchar kModeUpdateEntry = 0x01;
constexpr uchar kModeRestart = 0x02;

// Command id of a received parameter reply by its command byte, or eCmd_None.
int commandIdForReplyByte(uchar commandByte);
// Command id of a received bulk reply by its type byte, or eCmd_None.
int commandIdForReplyType(uchar typeByte);

// F0 id 00 3E <L hi> <L lo> 14 00 70 <payload> <checksum of 00 70 payload> F7, L = P + 2.
// False, out untouched, when the payload is longer than kBulkMaxPayload.
bool frameBulkDump(const std::vector<uchar>& payload, std::vector<uchar>* out);

// F0 id <kind> 3E 14 00 70 <payload> F7 for kind 0x10 or 0x30.
// False, out untouched, for an empty payload or another kind.
bool frameParameterMessage(uchar kind, const std::vector<uchar>& payload, std::vector<uchar>* out);
