#pragma once
// libusb error codes and transfer states as component results, and their texts.

#include "platform/Com.h"

#include <QString>

namespace kxlibusb {

using kxcom::HRESULT;

// Results the component layer does not name; values as on Windows.
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_DEVICE_NOT_CONNECTED = static_cast<HRESULT>(0x8007048Fu);
constexpr HRESULT E_BUSY = static_cast<HRESULT>(0x800700AAu);
constexpr HRESULT E_TIMEOUT = static_cast<HRESULT>(0x800705B4u);
constexpr HRESULT E_IO = static_cast<HRESULT>(0x8007045Du);

// A libusb error (negative libusb_error) as a failure result; never S_OK or E_PENDING,
// so a refused submit can never pass for an accepted one. Non-negative input gives S_OK.
HRESULT hresultFromLibusb(int error);

// The outcome of a finished transfer (libusb_transfer_status): S_OK only for COMPLETED.
HRESULT hresultFromTransferStatus(int status);

// "stalled", "device gone" and the like, for a libusb_transfer_status.
QString transferStatusText(int status);

// "permission denied (LIBUSB_ERROR_ACCESS)" and the like.
QString libusbErrorText(int error);

} // namespace kxlibusb
