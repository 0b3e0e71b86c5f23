/*
 * Maps libusb error codes and transfer states to component results, and turns both into text for
 * messages.
 */
#include "drivers/usb/UsbErrors.h"

#include <libusb-1.0/libusb.h>

namespace kxlibusb {

HRESULT hresultFromLibusb(int error)
{
    // Zero and positive returns, such as byte counts, count as success.
    if (error >= 0)
        return kxcom::S_OK;
    switch (error) {
    case LIBUSB_ERROR_IO:
        return E_IO;
    case LIBUSB_ERROR_INVALID_PARAM:
        return kxcom::E_INVALIDARG;
    case LIBUSB_ERROR_ACCESS:
        return E_ACCESSDENIED;
    case LIBUSB_ERROR_NO_DEVICE:
    // A device that is gone and an entity libusb cannot find both read as a disconnected device.
    case LIBUSB_ERROR_NOT_FOUND:
        return E_DEVICE_NOT_CONNECTED;
    case LIBUSB_ERROR_BUSY:
        return E_BUSY;
    case LIBUSB_ERROR_TIMEOUT:
        return E_TIMEOUT;
    case LIBUSB_ERROR_NO_MEM:
        return kxcom::E_OUTOFMEMORY;
    case LIBUSB_ERROR_NOT_SUPPORTED:
        return E_NOTIMPL;
    default:
        // Any other negative code, e.g. LIBUSB_ERROR_PIPE or LIBUSB_ERROR_OVERFLOW, gives the
        // generic failure.
        return kxcom::E_FAIL;
    }
}

HRESULT hresultFromTransferStatus(int status)
{
    switch (status) {
    case LIBUSB_TRANSFER_COMPLETED:
        return kxcom::S_OK;
    case LIBUSB_TRANSFER_TIMED_OUT:
        return E_TIMEOUT;
    case LIBUSB_TRANSFER_NO_DEVICE:
        return E_DEVICE_NOT_CONNECTED;
    case LIBUSB_TRANSFER_STALL:
    case LIBUSB_TRANSFER_OVERFLOW:
    case LIBUSB_TRANSFER_ERROR:
        return E_IO;
    // A cancelled transfer gets the generic failure, not a timeout or disconnection result.
    case LIBUSB_TRANSFER_CANCELLED:
    default:
        return kxcom::E_FAIL;
    }
}

QString transferStatusText(int status)
{
    switch (status) {
    case LIBUSB_TRANSFER_COMPLETED:
        return QStringLiteral("completed");
    case LIBUSB_TRANSFER_ERROR:
        return QStringLiteral("failed");
    case LIBUSB_TRANSFER_TIMED_OUT:
        return QStringLiteral("timed out");
    case LIBUSB_TRANSFER_CANCELLED:
        return QStringLiteral("cancelled");
    case LIBUSB_TRANSFER_STALL:
        return QStringLiteral("stalled");
    case LIBUSB_TRANSFER_NO_DEVICE:
        return QStringLiteral("device gone");
    case LIBUSB_TRANSFER_OVERFLOW:
        return QStringLiteral("overflow");
    default:
        // A status outside the known set is shown by its number, e.g. "unknown status 9".
        return QStringLiteral("unknown status %1").arg(status);
    }
}

QString libusbErrorText(int error)
{
    // libusb's description comes first, then the code's symbolic name in parentheses.
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(libusb_strerror(error)),
                                         QString::fromUtf8(libusb_error_name(error)));
}

} // namespace kxlibusb
