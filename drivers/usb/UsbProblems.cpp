/*
 * Keeps the last reported USB problem and the device selector in process-wide variables behind one
 * mutex.
 */
#include "drivers/usb/UsbProblems.h"

#include <mutex>

namespace kxlibusb {

namespace {

std::mutex g_mutex;
UsbProblemReport g_problem;
QString g_selector;

} // namespace

void clearUsbProblem()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Resets to kind None with empty text.
    g_problem = UsbProblemReport();
}

void reportUsbProblem(UsbProblem kind, const QString& text)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_problem = {kind, text};
}

UsbProblemReport lastUsbProblem()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_problem;
}

void setUsbDeviceSelector(const QString& selector)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Surrounding whitespace is dropped, so a selector of spaces becomes empty.
    g_selector = selector.trimmed();
}

QString usbDeviceSelector()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_selector;
}

} // namespace kxlibusb
