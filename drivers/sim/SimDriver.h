#pragma once
// The driver component of the virtual KX40T: IUsbDeviceManager, IUsbDevice and IUsbBulkPort
// over one or more SimDevices (units), registered under CLSID_UsbDeviceManager.
//
// Every component created exposes the process-wide current units. Tests set them before the
// updater creates the component; otherwise the first creation builds them from KX40T_SIM,
// KX40T_SIM_CAPTURE and KX40T_SIM_STATE, and when those are wrong it writes the error to
// standard error and the creation fails (the updater then reports a missing driver).
//
// Unit n (from 1) sits at location "sim-n" (serial number: see simUnitSerial). As the usb
// driver does, a component lists only the units the selector names, and once a unit's port has
// opened, later searches of that component list that unit alone.

#include "drivers/sim/SimDevice.h"

#include <QList>

#include <memory>
#include <vector>

void registerSimDriver();
void unregisterSimDriver();

// The units a settings string describes (see parseSimUnitSettings), with their capture and state
// files when the paths are not empty. "%n" in a path stands for the unit's number; with several
// units a path must hold it. Empty with *error when any unit cannot be made. When a selector
// (location or serial) names one of the units, the others are made without their files, which
// another process may then hold.
std::vector<std::shared_ptr<SimDevice>> createSimUnits(const QString& settings, const QString& capturePath,
                                                       const QString& statePath, QString* error,
                                                       const QString& selector = QString());

// The units the component exposes; created from the environment on first use with the
// selector then set (empty and *error filled when that fails).
std::vector<std::shared_ptr<SimDevice>> currentSimDevices(QString* error = nullptr);
// The first of them.
std::shared_ptr<SimDevice> currentSimDevice(QString* error = nullptr);
// Replaces the current units (none: the next use creates them from the environment again).
void setCurrentSimDevices(std::vector<std::shared_ptr<SimDevice>> devices);
void setCurrentSimDevice(std::shared_ptr<SimDevice> device);

// "sim-<n>" for the unit at this index (from 0).
QString simUnitLocation(int index);
// Its settings' serial number, or "KXSIM" and its number in four digits when that is empty.
QString simUnitSerial(const SimDevice& unit, int index);

// Only the unit at this location or with this serial number is listed; empty: all.
void setSimDeviceSelector(const QString& selector);
QString simDeviceSelector();
// Why the latest search listed no unit although some are on the bus (none matched the
// selector), naming them; empty otherwise.
QString lastSimSelectionProblem();

struct SimUnitInfo {
    int number = 0; // from 1
    QString location;
    QString serial;
    SimLinkSpeed link = SimLinkSpeed::Instant;
};
// The current units on the bus that the selector names. False with *error when they cannot be made.
bool listSimUnits(QList<SimUnitInfo>* units, QString* error);

// Why the current units' state files do not hold their state (see SimDevice::stateFileProblem);
// empty when all is kept or no unit was created.
QString currentSimStateProblem();

// A new device manager over these units (one reference); for tests that want no global state.
kxusb::IUsbDeviceManager* createSimDeviceManager(std::shared_ptr<SimDevice> device);
kxusb::IUsbDeviceManager* createSimDeviceManager(std::vector<std::shared_ptr<SimDevice>> devices);
