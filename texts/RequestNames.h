/*
 * Maps each protocol command id to a short request name marked for translation under the
 * RequestNames context. requestText keeps both forms of the name, so a caller can show it in the
 * user's language, while requestName gives the English form, which does not depend on the
 * installed translator.
 */
#pragma once
// The name of each request as the operator reads it: in the command line's failure detail
// and in the history's record of a failed run (which keeps the English name).

#include "messages/CommandIds.h"
#include "texts/UserText.h"

#include <QString>

inline UserText requestText(int cmdId)
{
    // Every name shares the RequestNames context and carries no identifier, so only its wording
    // links it to a translation.
    const auto name = [](const char* source) { return UserText("RequestNames", source); };
    switch (cmdId) {
    case eCmd_VersionNumber: return name(QT_TRANSLATE_NOOP("RequestNames", "version read"));
    case eCmd_UpdateModeEntry: return name(QT_TRANSLATE_NOOP("RequestNames", "update mode entry"));
    case eCmd_PortSearch: return name(QT_TRANSLATE_NOOP("RequestNames", "port search"));
    case eCmd_ModelName: return name(QT_TRANSLATE_NOOP("RequestNames", "model name request"));
    case eCmd_MetaDataTransmit: return name(QT_TRANSLATE_NOOP("RequestNames", "area header transfer"));
    case eCmd_UpdateAreaSetting: return name(QT_TRANSLATE_NOOP("RequestNames", "sector settings"));
    case eCmd_UpdateDataTransmit: return name(QT_TRANSLATE_NOOP("RequestNames", "data block transfer"));
    case eCmd_UpdateAreaStatus: return name(QT_TRANSLATE_NOOP("RequestNames", "sector status"));
    case eCmd_SectorEraseAndUpdate: return name(QT_TRANSLATE_NOOP("RequestNames", "sector erase and write"));
    case eCmd_ChecksumNotify: return name(QT_TRANSLATE_NOOP("RequestNames", "area checksum"));
    case eCmd_Restart: return name(QT_TRANSLATE_NOOP("RequestNames", "restart"));
    case eCmd_CompoundMetaDataTransmit:
        return name(QT_TRANSLATE_NOOP("RequestNames", "compound area header transfer"));
    case eCmd_SectorErase: return name(QT_TRANSLATE_NOOP("RequestNames", "sector erase"));
    case eCmd_SectorUpdate: return name(QT_TRANSLATE_NOOP("RequestNames", "sector write"));
    // An id without a name falls back to a numbered text. arg(int) writes the number plainly in
    // the English form and in the user's locale, without group separators, in the translated form.
    default: return name(QT_TRANSLATE_NOOP("RequestNames", "command %1")).arg(cmdId);
    }
}

inline QString requestName(int cmdId)
{
    // english() fills placeholders from the English forms only, so this name stays the same
    // whatever language the run uses.
    return requestText(cmdId).english();
}
