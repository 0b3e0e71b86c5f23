#pragma once
// The environment of a kx40t-update run against the virtual KX40T: the caller's environment
// without any KX40T_ setting of its own, the sim driver, and the given device settings, state
// file and capture file (left out when empty).

#include <QProcessEnvironment>
#include <QString>

inline QProcessEnvironment simEnvironment(const QString& sim, const QString& state = QString(),
                                          const QString& capture = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys()) {
        if (key.startsWith(QLatin1String("KX40T_")))
            env.remove(key);
    }
    env.insert(QStringLiteral("KX40T_DRIVER"), QStringLiteral("sim"));
    env.insert(QStringLiteral("KX40T_SIM"), sim);
    if (!state.isEmpty())
        env.insert(QStringLiteral("KX40T_SIM_STATE"), state);
    if (!capture.isEmpty())
        env.insert(QStringLiteral("KX40T_SIM_CAPTURE"), capture);
    return env;
}
