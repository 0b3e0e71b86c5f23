#pragma once
// The name of each request as the operator reads it: in the command line's failure detail
// and in the history's record of a failed run.

#include "messages/CommandIds.h"

#include <QString>

inline QString requestName(int cmdId)
{
    switch (cmdId) {
    case eCmd_VersionNumber: return QStringLiteral("version read");
    case eCmd_UpdateModeEntry: return QStringLiteral("update mode entry");
    case eCmd_PortSearch: return QStringLiteral("port search");
    case eCmd_ModelName: return QStringLiteral("model name request");
    case eCmd_MetaDataTransmit: return QStringLiteral("area header transfer");
    case eCmd_UpdateAreaSetting: return QStringLiteral("sector settings");
    case eCmd_UpdateDataTransmit: return QStringLiteral("data block transfer");
    case eCmd_UpdateAreaStatus: return QStringLiteral("sector status");
    case eCmd_SectorEraseAndUpdate: return QStringLiteral("sector erase and write");
    case eCmd_ChecksumNotify: return QStringLiteral("area checksum");
    case eCmd_Restart: return QStringLiteral("restart");
    case eCmd_CompoundMetaDataTransmit: return QStringLiteral("compound area header transfer");
    case eCmd_SectorErase: return QStringLiteral("sector erase");
    case eCmd_SectorUpdate: return QStringLiteral("sector write");
    default: return QStringLiteral("command %1").arg(cmdId);
    }
}
