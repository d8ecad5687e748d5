#include "qt/EndSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "state/ControlBlock.h"

namespace {
int endPipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnEndSignal(int) {
    const int saved = errno;
    const char byte = 1;
    (void)!write(endPipe[1], &byte, 1);  // a full pipe already holds the news
    errno = saved;
}
}  // namespace

EndSignals::EndSignals() {
    if (pipe2(endPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;  // then the default: the signal ends the process
    notifier = new QSocketNotifier(endPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [] {
        char bytes[16];
        while (read(endPipe[0], bytes, sizeof bytes) > 0) {
        }
        // As a "Yes" to the exit question: every wait ends on quit, every loop ends.
        ControlBlock.quit = true;
        QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

EndSignals::~EndSignals() {
    if (!notifier) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
    close(endPipe[0]);
    close(endPipe[1]);
    endPipe[0] = endPipe[1] = -1;
}
