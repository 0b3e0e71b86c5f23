#pragma once
// After the restart the engine searches for the interface for 15 s. A device behind a slow hub
// or dock may take longer to come back, and by then its firmware is written: its absence is
// not a failed update. ReturnWatch keeps looking for it a while longer with the engine's own
// version read (which finds the port directly), until the device answers or the time is up.
//
// While it is active, the engine's commandDone reports belong to the watch: front ends skip
// them and wait for returned() or notReturned(), which come from the event loop afterwards.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class CommandManager;

class ReturnWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kWatchMs = 60000;       // how long after the engine's search gave up
    static constexpr int kTryIntervalMs = 3000;  // as the engine's own port search

    // Will -not- own the engine, which must outlive the watch.
    explicit ReturnWatch(CommandManager* engine, QObject* parent = nullptr);

    // Starts watching; the first look is one interval from now.
    void start();
    bool isActive() const { return m_active; }

signals:
    // The device is back and its versions have been read (the engine's deviceVersions()).
    void returned();
    // The time is up without an answer from the device.
    void notReturned();

private:
    void tryOnce();
    void onCommandDone(bool error, int reqId);
    void end(bool back);

    CommandManager* m_engine;
    QTimer m_next;
    QElapsedTimer m_clock;
    bool m_active = false;
    bool m_ending = false;  // the end is decided; its signal is on its way
};
