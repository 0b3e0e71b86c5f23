#include "drivers/usb/LibusbContext.h"

#include "drivers/usb/UsbErrors.h"

#include <QDebug>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#include <vector>

namespace kxlibusb {

namespace {

// umockdev's emulated bus names the socket that brings a program its device announcements
// after the socket's descriptor number. Copies of one program open it at the same number, so
// only the last of them would hear a unit come back after its restart. On that bus only, the
// socket libusb opens first is moved to a number of this process's own; a real bus is untouched.
class EmulatedEventSocketSpread {
public:
    EmulatedEventSocketSpread()
    {
        if (std::getenv("UMOCKDEV_DIR") == nullptr)
            return;
        constexpr int kFirst = 64;
        constexpr int kSlots = 150;
        constexpr int kSlotWidth = 6;  // libusb opens a few descriptors of its own before the socket
        const int target = kFirst + static_cast<int>(::getpid() % kSlots) * kSlotWidth;
        // Copies of a pipe's end: the emulation watches opened files, not these.
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        held.assign(ends, ends + 2);
        while (held.back() < target) {
            const int fd = ::fcntl(ends[0], F_DUPFD_CLOEXEC, 0);
            if (fd < 0)
                break;
            held.push_back(fd);
        }
    }
    ~EmulatedEventSocketSpread()
    {
        for (const int fd : held)
            ::close(fd);
    }
    EmulatedEventSocketSpread(const EmulatedEventSocketSpread&) = delete;
    EmulatedEventSocketSpread& operator=(const EmulatedEventSocketSpread&) = delete;

private:
    std::vector<int> held;
};

} // namespace

std::shared_ptr<LibusbContext> LibusbContext::create(QString* error)
{
    libusb_context* context = nullptr;
    int r = 0;
    {
        const EmulatedEventSocketSpread spread;
        r = libusb_init(&context);
    }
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
