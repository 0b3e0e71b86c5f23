#pragma once
// A random fault schedule for one update against a fresh virtual KX40T, drawn from a seed:
// a small update image and the device's settings, faults included, in KX40T_SIM syntax so a
// failing schedule can be read and replayed by hand.

#include "tools/ImageDescription.h"

#include <QString>

#include <cstdint>

struct FaultSchedule {
    std::uint64_t seed = 0;
    ImageDescription image;
    QString settings;       // KX40T_SIM text of the device, faults included (on the bus too)
    QString cleanSettings;  // the same device without faults, for the recovery run
    int devices = 1;        // KX40Ts on the emulated bus; the first is the faulty one
};

// timeScale is the engine's: delays are drawn below and above its scaled time-outs. With
// usb, the device sits on an emulated USB bus and faults of the bus are drawn too.
FaultSchedule drawFaultSchedule(std::uint64_t seed, double timeScale, bool usb = false);
