#pragma once
// A model-name reply result that also carries the name the device gave, handed from the receive
// thread to the engine by value.

#include <QString>

#include <utility>

#include "messages/NotifyEvent.h"

class ModelNameNotifyEvent : public NotifyEvent {
public:
    ModelNameNotifyEvent(int cmdId, quint8 status, QString modelName)
        : NotifyEvent(cmdId, status), m_modelName(std::move(modelName))
    {
    }

    const QString& modelName() const { return m_modelName; }

private:
    QString m_modelName;
};
