#pragma once
// The receive observer the command manager subscribes on the open port (code 3). Driver
// threads hand it received blocks; it passes them to its MidiReceiveThread, which it owns.
// Reference-counted: the last Release destroys the receive thread and the observer.

#include "platform/RefCounted.h"
#include "transport/UsbDriver.h"

#include <atomic>
#include <cstdint>
#include <memory>

class MessageSink;
class MidiReceiveThread;
class ReceiveDispatcher;

class UsbBulkPortObserver : public kxcom::RefCounted<kxusb::IUsbBulkPortObserver> {
public:
    UsbBulkPortObserver();

    kxcom::HRESULT QueryInterface(kxcom::REFIID iid, void** object) override;
    // Code 1: a received block (UsbReceivedBlock at param); code 4: nothing; others E_FAIL.
    kxcom::HRESULT onPortEvent(std::uint32_t reserved, std::uint32_t code, void* param, void* extra) override;

    // Creates the receive thread for sink (not owned). Once; later calls change nothing.
    void createReceiveThread(MessageSink* sink);
    // The same with a dispatcher of the caller's choosing.
    void createReceiveThread(std::unique_ptr<ReceiveDispatcher> dispatcher);
    MidiReceiveThread* receiveThread() const { return m_receiveThread.load(); }

protected:
    ~UsbBulkPortObserver() override;

private:
    // Set once before the observer is subscribed; read on driver threads.
    std::atomic<MidiReceiveThread*> m_receiveThread{nullptr};
};
