#include "transport/SendObserverThread.h"

#include "transport/OutThread.h"

SendObserverThread::SendObserverThread(OutThread* outThread)
    : IntervalThread(-1, "SendOb")
    , m_outThread(outThread)
{
}

SendObserverThread::~SendObserverThread()
{
    stop();
}

kxcom::HRESULT SendObserverThread::QueryInterface(kxcom::REFIID, void**)
{
    return kxcom::E_FAIL;
}

kxcom::ULONG SendObserverThread::AddRef()
{
    return static_cast<kxcom::ULONG>(++m_refCount);
}

kxcom::ULONG SendObserverThread::Release()
{
    std::int32_t count = m_refCount.load();
    while (count > 0 && !m_refCount.compare_exchange_weak(count, count - 1)) {
    }
    if (count <= 0)
        return 0;
    if (count == 1) {
        delete this;
        return 0;
    }
    return static_cast<kxcom::ULONG>(count - 1);
}

kxcom::HRESULT SendObserverThread::onPortEvent(std::uint32_t, std::uint32_t code, void* param, void* extra)
{
    if (code != kxusb::kPortEventSendComplete)
        return kxcom::E_FAIL;
    // extra is the transfer buffer given to send as its context.
    if (param && extra)
        kxcom::CoTaskMemFree(extra);
    m_completionReported.store(true);
    wake();
    return kxcom::S_OK;
}

void SendObserverThread::execute()
{
    if (m_outThread && m_completionReported.exchange(false))
        m_outThread->transferCompleted();
}
