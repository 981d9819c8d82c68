#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into the Received signal on the window thread, so
// a termination request ends the program the way closing its window does.
// The signal handler only writes one byte into a pipe (async-signal-safe);
// a socket notifier reads it in the event loop. One instance per process.
class TTerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TTerminationSignals(QObject* owner = nullptr);
    ~TTerminationSignals() override;

signals:
    void Received();

private:
    void drainPipe();

    QSocketNotifier* FNotifier = nullptr;
};
