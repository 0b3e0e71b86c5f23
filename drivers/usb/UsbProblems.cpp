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
    g_selector = selector.trimmed();
}

QString usbDeviceSelector()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_selector;
}

QString udevRuleAdvice()
{
    return QStringLiteral(
        "Install the udev rule " KX40T_UDEV_RULE " that lets the logged-in user use the KX40T:\n"
        "it comes with the kx40t-updater package; from a source build copy\n"
        "build/packaging/" KX40T_UDEV_RULE " to /etc/udev/rules.d/. Then run\n"
        "'sudo udevadm control --reload-rules && sudo udevadm trigger' and plug the KX40T in again.");
}

} // namespace kxlibusb
