#pragma once
// A reply result that also carries the device's version list, so the list decoded on the
// receive thread reaches the engine on the GUI thread by value, never shared between them.

#include <QList>

#include <utility>

#include "messages/NotifyEvent.h"
#include "messages/ReplyDecoders.h"

class VersionNotifyEvent : public NotifyEvent {
public:
    VersionNotifyEvent(int cmdId, quint8 status, QList<VersionRecord> versions)
        : NotifyEvent(cmdId, status), m_versions(std::move(versions))
    {
    }

    const QList<VersionRecord>& versions() const { return m_versions; }

private:
    QList<VersionRecord> m_versions;
};
