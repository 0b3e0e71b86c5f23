#pragma once
// Hands a finished bulk OUT transfer back to whoever subscribed for completions.

#include "drivers/usb/ObserverSlot.h"

namespace kxlibusb {

using BufferFree = void (*)(void*);

// Reports completion to the observer in slot as onPortEvent(0, 4, &completion, context); the
// observer takes the buffer back from there. With nobody subscribed (the updater withdraws
// its completion observer before its last transfers finish) the driver is the buffer's last
// holder: when context is the data buffer itself, as the interface prescribes, it is freed
// with freeBuffer; a distinct context is left alone since its owner is unknown.
// Returns true when an observer was called.
bool reportSendCompletion(ObserverSlot& slot, kxusb::UsbTransferCompletion& completion, void* data, void* context,
                          BufferFree freeBuffer = kxcom::CoTaskMemFree);

} // namespace kxlibusb
