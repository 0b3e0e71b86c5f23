#pragma once
// The driver component of the virtual KX40T: IUsbDeviceManager, IUsbDevice and IUsbBulkPort
// over a SimDevice, registered under CLSID_UsbDeviceManager.
//
// Every component created exposes the process-wide current device. Tests set it before the
// updater creates the component; otherwise the first creation builds it from KX40T_SIM,
// KX40T_SIM_CAPTURE and KX40T_SIM_STATE, and when those are wrong it writes the error to
// standard error and the creation fails (the updater then reports a missing driver).

#include "drivers/sim/SimDevice.h"

#include <memory>

void registerSimDriver();
void unregisterSimDriver();

// The device the component exposes; created from the environment on first use (null and
// *error filled when that fails).
std::shared_ptr<SimDevice> currentSimDevice(QString* error = nullptr);
// Replaces the current device (null: the next use creates one from the environment again).
void setCurrentSimDevice(std::shared_ptr<SimDevice> device);

// Why the current device's state file does not hold its state (see SimDevice::stateFileProblem);
// empty when all is kept or no device was created.
QString currentSimStateProblem();

// A new device manager over device (one reference); for tests that want no global state.
kxusb::IUsbDeviceManager* createSimDeviceManager(std::shared_ptr<SimDevice> device);
