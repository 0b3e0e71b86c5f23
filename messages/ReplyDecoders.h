#pragma once
// Decoders of the device's replies. Replies are untrusted: every decoder checks the length it
// is given before it reads, and reads only inside the message.

#include <QList>
#include <QString>

using uchar = unsigned char;

struct VersionRecord {
    QString areaName;
    QString version;
};

// Runs the decoder of cmdId on a whole reply (F0 to F7). Returns false when there is no decoder
// for cmdId (0, 3, 11 and values outside 1..14). Otherwise the decoder stores the reply's status
// byte in *status when the reply has its exact expected length and leaves *status alone when it
// has not; the eCmd_VersionNumber decoder always refills *versions (N = (length - 10) / 16
// records, none below 26 bytes), whatever the status. *wellFormed, when given, tells whether the
// reply had its expected form (for the version reply: at least one record), so a caller can tell
// a rejected reply from an OK one. Text fields hold 7-bit characters: a model-name or version
// reply with a byte of 0x80 or more in one of its text fields is refused as garbled (no status,
// no records).
bool decodeReply(int cmdId, const uchar* data, int length, quint8* status,
                 QList<VersionRecord>* versions, bool* wellFormed = nullptr);

// The individual decoders; each returns whether the reply had its expected form and stored a
// status. Null outputs are skipped.
bool decodeModelNameReply(const uchar* data, int length, quint8* status, QString* modelName = nullptr);
bool decodeVersionNumberReply(const uchar* data, int length, quint8* status, QList<VersionRecord>* versions);
bool decodeUpdateModeEntryReply(const uchar* data, int length, quint8* status);
// eCmd_UpdateAreaSetting, eCmd_SectorEraseAndUpdate, eCmd_SectorErase, eCmd_SectorUpdate.
bool decodeSectorReply(const uchar* data, int length, quint8* status, quint16* value = nullptr);
bool decodeChecksumNotifyReply(const uchar* data, int length, quint8* status);
bool decodeUpdateAreaStatusReply(const uchar* data, int length, quint8* status,
                                 quint16* sectorNumber = nullptr, quint32* size = nullptr,
                                 quint8* checksum = nullptr);
// eCmd_MetaDataTransmit and eCmd_CompoundMetaDataTransmit.
bool decodeMetaDataReply(const uchar* data, int length, quint8* status);
bool decodeUpdateDataReply(const uchar* data, int length, quint8* status, quint16* value = nullptr);
