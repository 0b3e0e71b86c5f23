#pragma once
// What the virtual KX40T keeps across power cycles: its mode, each area's name and version,
// and its flash, sector by sector. This is what the state file holds.

#include "drivers/sim/SimSettings.h"

#include <QByteArray>

#include <map>
#include <vector>

struct SimAreaState {
    QByteArray name;
    QByteArray version; // empty while a rewrite of the area is unfinished
};

struct SimDeviceState {
    enum class Mode { Normal, Update };

    Mode mode = Mode::Normal;
    std::vector<SimAreaState> areas;
    std::map<quint16, QByteArray> flash; // sector number -> written bytes; absent when never written

    // A fresh device: normal mode, the configured areas at the initial version, empty flash.
    static SimDeviceState fresh(const SimSettings& settings);

    int indexOfArea(const QByteArray& name) const;
};

// Loads a state file. A missing file is not an error: *exists is set false and *state left alone.
// A file that cannot be read or is damaged gives false and a message naming the file and the fault.
bool loadSimState(const QString& path, SimDeviceState* state, bool* exists, QString* error);

// Writes the state file atomically (a damaged half-written file is never left behind).
bool saveSimState(const QString& path, const SimDeviceState& state, QString* error);
