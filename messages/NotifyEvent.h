#pragma once
// The decoded result of one reply, posted from the receive thread to the command manager.

#include <QEvent>

class NotifyEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(1000);

    NotifyEvent(int cmdId, quint8 status) : QEvent(kType), m_cmdId(cmdId), m_status(status) {}

    int cmdId() const { return m_cmdId; }
    quint8 status() const { return m_status; }

private:
    int m_cmdId;
    quint8 m_status;
};
