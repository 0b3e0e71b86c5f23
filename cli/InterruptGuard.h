#pragma once
// Turns SIGINT and SIGTERM into a Qt signal on the main thread. The handler only writes
// the signal number into a pipe; everything else happens in the event loop.

#include <QObject>

#include <memory>

class QSocketNotifier;

class InterruptGuard : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; only one guard may exist at a time.
    explicit InterruptGuard(QObject* parent = nullptr);
    // Restores the previous handlers and closes the pipe.
    ~InterruptGuard() override;

    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    // False when the pipe or the handlers could not be set up (signals then keep their defaults).
    bool isActive() const { return active; }

signals:
    void interrupted(int signo);

private:
    void readPipe();

    bool active = false;
    std::unique_ptr<QSocketNotifier> notifier;
};
