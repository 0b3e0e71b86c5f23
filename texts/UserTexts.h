#pragma once
// The texts a user sees, shared by the window and the command-line front end so both say
// exactly the same thing. Header-only and free of widget code. The texts are English sources
// marked for translation under the context "UserTexts"; userText() gives their two forms.

#include "texts/UserText.h"

#include <QtCore/qglobal.h>

inline constexpr char userTextsContext[] = "UserTexts";

// Window title, message-box title and the title by which a second copy finds the first.
inline constexpr const char windowTitleText[] = "KX40T Firmware Updater";

// Program version as shown in the About box; matches the executable's version record.
inline constexpr const char versionText[] = "1.0.1";

// The maker's notice; the About box starts a new paragraph after its first full stop.
inline constexpr const char copyrightText[] =
    "Copyright (C) 2026 Velmor Brackwell. All rights reserved.";

inline constexpr int messageTableSize = 18;

// Indexed 0..17; several entries are catalogue texts that no operation displays.
inline constexpr const char* const messageTable[messageTableSize] = {
    /*  0 */ QT_TRANSLATE_NOOP("UserTexts", "Error: KX is not detected.\nPlease check the connection and reboot this software."),
    /*  1 */ QT_TRANSLATE_NOOP("UserTexts", "Please install Velmor Brackwell USB Driver."),
    /*  2 */ QT_TRANSLATE_NOOP("UserTexts", "The latest firmware is already installed."),
    /*  3 */ "",
    /*  4 */ QT_TRANSLATE_NOOP("UserTexts", "Error: Update failed.\nPlease check the connection and reboot this software,\nThen try again."),
    /*  5 */ QT_TRANSLATE_NOOP("UserTexts", "Update is completed."),
    /*  6 */ QT_TRANSLATE_NOOP("UserTexts", "Starting..."),
    /*  7 */ QT_TRANSLATE_NOOP("UserTexts", "Rebooting..."),
    /*  8 */ QT_TRANSLATE_NOOP("UserTexts", "Executing..."),
    /*  9 */ QT_TRANSLATE_NOOP("UserTexts", " to be updated."),
    /* 10 */ QT_TRANSLATE_NOOP("UserTexts", " updating..."),
    /* 11 */ QT_TRANSLATE_NOOP("UserTexts", " updated."),
    /* 12 */ QT_TRANSLATE_NOOP("UserTexts", "Searching Port..."),
    /* 13 */ QT_TRANSLATE_NOOP("UserTexts", "Completed!"),
    /* 14 */ QT_TRANSLATE_NOOP("UserTexts", "Please wait until the update process is complete."),
    /* 15 */ QT_TRANSLATE_NOOP("UserTexts", "Error: Update data is corrupted."),
    /* 16 */ QT_TRANSLATE_NOOP("UserTexts", "Firmware.ini not found."),
    /* 17 */ QT_TRANSLATE_NOOP("UserTexts", "Invalid FirmUpdater.ini."),
};

// After the restart, when the interface is not back within the port search: its firmware is
// written, so the run waits for it (up to a minute) instead of reporting a failed update.
inline constexpr const char notBackYetText[] =
    QT_TRANSLATE_NOOP("UserTexts", "Firmware written. Waiting for the interface to come back...");
inline constexpr const char notBackText[] =
    QT_TRANSLATE_NOOP("UserTexts", "The firmware was written, but the interface has not come back.\n"
                                   "Please reconnect it and run this software again to confirm the update.");

// The power check before writing (the front ends put in the whole percent for %1). Below the
// limit on battery the update does not start; above it, a warning and the update.
inline constexpr const char lowBatteryText[] =
    QT_TRANSLATE_NOOP("UserTexts", "The computer's battery is too low (%1 %). Connect it to power and press Start again.");
inline constexpr const char onBatteryText[] =
    QT_TRANSLATE_NOOP("UserTexts", "The computer runs on battery (%1 %); keep it connected to power until the update is complete.");
// Names the file that keeps the trace of a failed or stopped run (%1: its path).
inline constexpr const char runLogText[] = QT_TRANSLATE_NOOP("UserTexts", "The details of this run are in %1");
// Said once when logind could not be asked to hold off sleep (%1: why). A warning of the trace,
// which stays English like the rest of it.
inline constexpr const char sleepNotHeldText[] = "Sleep and shutdown could not be held off during the update (%1).";

// Stable names of the message-table entries, for machine-read output.
inline constexpr const char* const messageIds[messageTableSize] = {
    "not-detected", "no-driver", "latest-installed", "", "update-failed", "update-completed",
    "starting", "rebooting", "executing", "to-be-updated", "area-updating", "area-updated",
    "searching-port", "completed", "wait-until-complete", "update-data-corrupted",
    "firmware-ini-not-found", "invalid-ini",
};

// A shared text in both its forms.
inline UserText userText(const char* source, const char* id = nullptr)
{
    return UserText(userTextsContext, source, id);
}

inline UserText messageText(int index)
{
    return userText(messageTable[index], messageIds[index]);
}

// The message-table entry in the user's language.
inline QString shownMessage(int index)
{
    return messageText(index).translated();
}
