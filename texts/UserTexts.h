#pragma once
// The texts a user sees, shared by the window and the command-line front end so both say
// exactly the same thing. Header-only and free of widget code.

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
    /*  0 */ "Error: KX is not detected.\nPlease check the connection and reboot this software.",
    /*  1 */ "Please install Velmor Brackwell USB Driver.",
    /*  2 */ "The latest firmware is already installed.",
    /*  3 */ "",
    /*  4 */ "Error: Update failed.\nPlease check the connection and reboot this software,\nThen try again.",
    /*  5 */ "Update is completed.",
    /*  6 */ "Starting...",
    /*  7 */ "Rebooting...",
    /*  8 */ "Executing...",
    /*  9 */ " to be updated.",
    /* 10 */ " updating...",
    /* 11 */ " updated.",
    /* 12 */ "Searching Port...",
    /* 13 */ "Completed!",
    /* 14 */ "Please wait until the update process is complete.",
    /* 15 */ "Error: Update data is corrupted.",
    /* 16 */ "Firmware.ini not found.",
    /* 17 */ "Invalid FirmUpdater.ini.",
};

// After the restart, when the interface is not back within the port search: its firmware is
// written, so the run waits for it (up to a minute) instead of reporting a failed update.
inline constexpr const char notBackYetText[] = "Firmware written. Waiting for the interface to come back...";
inline constexpr const char notBackText[] =
    "The firmware was written, but the interface has not come back.\n"
    "Please reconnect it and run this software again to confirm the update.";

// The power check before writing (the front ends put in the whole percent for %1). Below the
// limit on battery the update does not start; above it, a warning and the update.
inline constexpr const char lowBatteryText[] =
    "The computer's battery is too low (%1 %). Connect it to power and press Start again.";
inline constexpr const char onBatteryText[] =
    "The computer runs on battery (%1 %); keep it connected to power until the update is complete.";
// Names the file that keeps the trace of a failed or stopped run (%1: its path).
inline constexpr const char runLogText[] = "The details of this run are in %1";
// Said once when logind could not be asked to hold off sleep (%1: why).
inline constexpr const char sleepNotHeldText[] =
    "Sleep and shutdown could not be held off during the update (%1).";
