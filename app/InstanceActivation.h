#pragma once
// Activation of the running copy's window: the second copy asks over a local socket, the
// first restores its window when minimised and raises it otherwise.

#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QWidget;

// True when the process at the other end of a connected local socket runs as this user.
bool peerIsSameUser(qintptr socketDescriptor);

// Asks the copy listening at serverPath to show its window. False when nobody answered
// (for example the first copy has not opened its window yet). Needs no application object.
bool requestActivation(const QString& serverPath, int timeoutMs = 1000);

// A minimised window is restored and shown; any other window is raised and activated.
void restoreOrRaise(QWidget* window);

class ActivationServer : public QObject {
    Q_OBJECT
public:
    explicit ActivationServer(QObject* parent = nullptr);
    ~ActivationServer() override;

    // Starts listening; a leftover socket of a dead copy is removed first (the caller holds
    // the instance lock, so no live copy owns it). Only requests of this user are served.
    bool listen(const QString& serverPath);
    // The window to show on request; not owned.
    void setWindow(QWidget* window);

signals:
    void activationRequested();

private:
    void onNewConnection();

    QLocalServer* server;
    QPointer<QWidget> window;
};
