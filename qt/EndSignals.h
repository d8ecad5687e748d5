#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, Ctrl+C in the terminal that
// started the program) end the program as a confirmed exit does: the message loop
// ends and the worker closes the port, after the line going out to the controller, if
// any, has gone out whole. Killed at once instead, the process could cut that line.
// The handler only writes to a pipe; the user interface thread does the rest.
#include <QObject>

class QSocketNotifier;

class EndSignals : public QObject {
public:
    EndSignals();
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

private:
    QSocketNotifier* notifier = nullptr;
};
