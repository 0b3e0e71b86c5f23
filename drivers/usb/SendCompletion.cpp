/*
 * Reports a finished bulk OUT transfer to the subscribed observer, or frees the buffer itself when
 * nobody is subscribed.
 */
#include "drivers/usb/SendCompletion.h"

namespace kxlibusb {

bool reportSendCompletion(ObserverSlot& slot, kxusb::UsbTransferCompletion& completion, void* data, void* context,
                          BufferFree freeBuffer)
{
    if (slot.call(kxusb::kPortEventSendComplete, &completion, context))
        return true;
    if (context && context == data && freeBuffer)
        freeBuffer(data);
    return false;
}

} // namespace kxlibusb
