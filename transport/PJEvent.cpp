/*
 * Each method checks m_imp for null and then forwards to it. The implementation is made once, in
 * the constructor, and lives exactly as long as this object.
 */
#include "transport/PJEvent.h"

#include "transport/PJFactory.h"

// m_imp takes ownership of the factory's raw pointer, which is null when allocation failed.
CPJEvent::CPJEvent()
    : m_imp(CPJFactory().createEventImp())
{
}

CPJEvent::~CPJEvent() = default;

bool CPJEvent::create(const char* name, bool manualReset)
{
    return m_imp ? m_imp->create(name, manualReset) : false;
}

bool CPJEvent::open(const char* name)
{
    return m_imp ? m_imp->open(name) : false;
}

void CPJEvent::close()
{
    if (m_imp)
        m_imp->close();
}

int CPJEvent::set()
{
    return m_imp ? m_imp->set() : 0;
}

int CPJEvent::reset()
{
    return m_imp ? m_imp->reset() : 0;
}

std::uint32_t CPJEvent::wait(std::uint32_t timeoutMs)
{
    // A missing event must not read as signalled.
    return m_imp ? m_imp->wait(timeoutMs) : kWaitFailed;
}

int CPJEvent::signal()
{
    return m_imp ? m_imp->signal() : 0;
}

bool CPJEvent::isSignaled(std::uint32_t timeoutMs)
{
    return m_imp ? m_imp->isSignaled(timeoutMs) : false;
}
