/*
 * Passes received bulk-port blocks from driver threads to a MidiReceiveThread that the observer
 * owns. createReceiveThread must run before data can arrive. Send completions are acknowledged,
 * and every other event code is refused.
 */
#include "transport/UsbBulkPortObserver.h"

#include "transport/MidiReceiveThread.h"

#include <climits>

UsbBulkPortObserver::UsbBulkPortObserver() = default;

UsbBulkPortObserver::~UsbBulkPortObserver()
{
    // exchange swaps null into the atomic before deleting, so the atomic never holds a deleted
    // pointer.
    delete m_receiveThread.exchange(nullptr);
}

kxcom::HRESULT UsbBulkPortObserver::QueryInterface(kxcom::REFIID iid, void** object)
{
    return queryOwnInterface(iid, kxusb::IID_IUsbBulkPortObserver, object);
}

kxcom::HRESULT UsbBulkPortObserver::onPortEvent(std::uint32_t, std::uint32_t code, void* param, void*)
{
    // Completions need no work here and are simply acknowledged.
    if (code == kxusb::kPortEventSendComplete)
        return kxcom::S_OK;
    if (code != kxusb::kPortEventReceived)
        return kxcom::E_FAIL;
    const auto* block = static_cast<const kxusb::UsbReceivedBlock*>(param);
    MidiReceiveThread* thread = m_receiveThread.load();
    if (!block || !block->data || !thread)
        return kxcom::E_FAIL;
    // Clamps the u32 length to the int that receiveBytes takes; e.g. 0x80000000 becomes INT_MAX.
    const int length = block->length > static_cast<std::uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(block->length);
    thread->receiveBytes(block->data, length);
    return kxcom::S_OK;
}

void UsbBulkPortObserver::createReceiveThread(MessageSink* sink)
{
    // A second call keeps the first thread; the dispatcher passed to the other overload is then
    // destroyed on return.
    if (m_receiveThread.load())
        return;
    m_receiveThread.store(new MidiReceiveThread(sink));
}

void UsbBulkPortObserver::createReceiveThread(std::unique_ptr<ReceiveDispatcher> dispatcher)
{
    if (m_receiveThread.load())
        return;
    m_receiveThread.store(new MidiReceiveThread(std::move(dispatcher)));
}
