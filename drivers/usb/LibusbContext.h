#pragma once
// One libusb context and the thread that handles its events. Every transfer callback of the
// driver runs on that thread. Shared by the device manager, its devices and their ports
// (std::shared_ptr), so the thread stops and the context ends when the last of them is gone.

#include <libusb-1.0/libusb.h>

#include <QString>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace kxlibusb {

class LibusbContext {
public:
    // Null with *error filled when libusb cannot start.
    static std::shared_ptr<LibusbContext> create(QString* error);

    // Stops and joins the event thread, then ends the context. Should the last reference
    // ever be dropped on the event thread itself, the thread is told to stop and left to end
    // on its own, and the context is not ended (libusb_exit would wait for that very thread).
    ~LibusbContext();

    LibusbContext(const LibusbContext&) = delete;
    LibusbContext& operator=(const LibusbContext&) = delete;

    libusb_context* get() const { return m_context; }
    bool isEventThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

    // Closes handle. On the event thread (a transfer callback dropping the last user of a
    // device) the close waits until the current round of event handling has returned: libusb
    // holds its list of open devices locked while it runs callbacks, and libusb_close would
    // wait for that lock for ever.
    void closeHandle(libusb_device_handle* handle);

private:
    struct Loop {
        std::atomic<bool> stop{false};
        std::vector<libusb_device_handle*> toClose; // touched only by the event thread
    };

    explicit LibusbContext(libusb_context* context);
    static void run(libusb_context* context, std::shared_ptr<Loop> loop);
    static void closeDeferred(Loop& loop);

    libusb_context* m_context;
    std::shared_ptr<Loop> m_loop; // shared with the thread, which may outlive this object
    std::thread m_thread;
};

} // namespace kxlibusb
