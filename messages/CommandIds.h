#pragma once
// Command identifiers: request codes, reply codes and the reqId of commandDone.

#include <cstdint>

// The MIDI manufacturer identifier reserved for non-commercial use; byte 1 of every message.
constexpr std::uint8_t MANUFACTURER_ID = 0x7D;

enum {
    eCmd_None = 0,
    eCmd_VersionNumber = 1,
    eCmd_UpdateModeEntry = 2,
    eCmd_PortSearch = 3,
    eCmd_ModelName = 4,
    eCmd_MetaDataTransmit = 5,
    eCmd_UpdateAreaSetting = 6,
    eCmd_UpdateDataTransmit = 7,
    eCmd_UpdateAreaStatus = 8,
    eCmd_SectorEraseAndUpdate = 9,
    eCmd_ChecksumNotify = 10,
    eCmd_Restart = 11,
    eCmd_CompoundMetaDataTransmit = 12,
    eCmd_SectorErase = 13,
    eCmd_SectorUpdate = 14,
};
