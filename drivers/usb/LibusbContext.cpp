#include "drivers/usb/LibusbContext.h"

#include "drivers/usb/UsbErrors.h"

#include <QDebug>

#include <chrono>
#include <pthread.h>

namespace kxlibusb {

std::shared_ptr<LibusbContext> LibusbContext::create(QString* error)
{
    libusb_context* context = nullptr;
    const int r = libusb_init(&context);
    if (r < 0) {
        if (error)
            *error = QStringLiteral("libusb could not start: %1").arg(libusbErrorText(r));
        return nullptr;
    }
    return std::shared_ptr<LibusbContext>(new LibusbContext(context));
}

LibusbContext::LibusbContext(libusb_context* context)
    : m_context(context)
    , m_loop(std::make_shared<Loop>())
    , m_thread(&LibusbContext::run, context, m_loop)
{
}

LibusbContext::~LibusbContext()
{
    m_loop->stop.store(true);
    libusb_interrupt_event_handler(m_context);
    if (isEventThread()) {
        qWarning("USB driver: its last user was released on the event thread; the libusb context is left open");
        m_thread.detach();
        return;
    }
    m_thread.join();
    libusb_exit(m_context);
}

void LibusbContext::run(libusb_context* context, std::shared_ptr<Loop> loop)
{
    pthread_setname_np(pthread_self(), "usb-events");
    int failures = 0;
    while (!loop->stop.load()) {
        // The interrupt from the destructor ends the wait early; the time-out only bounds it.
        timeval timeout{0, 500000};
        const int r = libusb_handle_events_timeout_completed(context, &timeout, nullptr);
        closeDeferred(*loop);
        if (r >= 0 || r == LIBUSB_ERROR_INTERRUPTED || r == LIBUSB_ERROR_TIMEOUT) {
            failures = 0;
            continue;
        }
        // A persistent failure must not spin a core; report it once and back off.
        if (failures++ == 0)
            qWarning("USB driver: event handling failed: %s", qPrintable(libusbErrorText(r)));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    closeDeferred(*loop);
}

void LibusbContext::closeDeferred(Loop& loop)
{
    std::vector<libusb_device_handle*> handles;
    handles.swap(loop.toClose);
    for (libusb_device_handle* handle : handles)
        libusb_close(handle);
}

void LibusbContext::closeHandle(libusb_device_handle* handle)
{
    if (isEventThread())
        m_loop->toClose.push_back(handle);
    else
        libusb_close(handle);
}

} // namespace kxlibusb
