/*
 * Owns one libusb handle and counts the ports claiming each interface, so only the first claim
 * reaches libusb and only the last release gives the interface back. The destructor releases
 * whatever is still claimed and closes the handle through the shared context.
 */
#include "drivers/usb/OpenDevice.h"

#include "drivers/usb/UsbErrors.h"
#include "drivers/usb/UsbProblems.h"

#include <QDebug>

#include <chrono>
#include <thread>

namespace kxlibusb {

namespace {

// Pause before the single retry of a claim that failed as busy or no device.
constexpr std::chrono::milliseconds kClaimRetryDelay{250};

} // namespace

OpenDevice::OpenDevice(std::shared_ptr<LibusbContext> context, libusb_device_handle* handle, QString name)
    : m_context(std::move(context))
    , m_handle(handle)
    , m_name(std::move(name))
{
    // Not every platform can detach kernel drivers; where it cannot, the claim says so.
    libusb_set_auto_detach_kernel_driver(m_handle, 1);
}

OpenDevice::~OpenDevice()
{
    for (const auto& claim : m_claims)
        libusb_release_interface(m_handle, claim.first);
    m_context->closeHandle(m_handle);
}

kxcom::HRESULT OpenDevice::claim(std::uint8_t interfaceNumber, std::uint8_t altSetting)
{
    std::lock_guard<std::mutex> lock(m_claimsMutex);
    // Creates a zero entry on first use. Every failure path erases it again, so the map only holds
    // interfaces actually claimed.
    int& count = m_claims[interfaceNumber];
    if (count > 0) {
        ++count;
        return kxcom::S_OK;
    }
    int r = libusb_claim_interface(m_handle, interfaceNumber);
    if (r == LIBUSB_ERROR_NO_DEVICE || r == LIBUSB_ERROR_BUSY) {
        // A device that is settling after its arrival, or a program about to let go: once
        // more, shortly after, before the claim is reported failed.
        std::this_thread::sleep_for(kClaimRetryDelay);
        r = libusb_claim_interface(m_handle, interfaceNumber);
    }
    // The alternate setting is applied by the first claim only; later claims just count. If
    // selecting it fails, the interface is released again so the failure leaves nothing claimed.
    if (r == 0 && altSetting != 0) {
        r = libusb_set_interface_alt_setting(m_handle, interfaceNumber, altSetting);
        if (r < 0)
            libusb_release_interface(m_handle, interfaceNumber);
    }
    if (r < 0) {
        m_claims.erase(interfaceNumber);
        // Only a busy interface is reported to the front ends as a user problem; other failures
        // are only logged.
        if (r == LIBUSB_ERROR_BUSY) {
            const QString text = QStringLiteral("Interface %1 of the %2 is in use by another program or driver.")
                                     .arg(interfaceNumber)
                                     .arg(m_name);
            reportUsbProblem(UsbProblem::InUse, text);
            qWarning("USB driver: interface %u of %s is in use by another program or driver", interfaceNumber,
                     qPrintable(m_name));
        }
        else if (r == LIBUSB_ERROR_ACCESS)
            qWarning("USB driver: no permission to claim interface %u of %s (a udev rule must grant access to the"
                     " device node, or run as root)", interfaceNumber, qPrintable(m_name));
        else
            qWarning("USB driver: cannot claim interface %u of %s: %s", interfaceNumber, qPrintable(m_name),
                     qPrintable(libusbErrorText(r)));
        return hresultFromLibusb(r);
    }
    count = 1;
    return kxcom::S_OK;
}

void OpenDevice::release(std::uint8_t interfaceNumber)
{
    std::lock_guard<std::mutex> lock(m_claimsMutex);
    const auto it = m_claims.find(interfaceNumber);
    if (it == m_claims.end())
        return;
    // Two ports on one interface give count 2: the first release leaves it claimed, and the second
    // erases it and releases it in libusb.
    if (--it->second > 0)
        return;
    m_claims.erase(it);
    // Fails harmlessly when the device has gone.
    libusb_release_interface(m_handle, interfaceNumber);
}

} // namespace kxlibusb
