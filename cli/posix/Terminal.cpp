#include "cli/Terminal.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

bool ErrorStreamIsTerminal() { return isatty(STDERR_FILENO) != 0; }

void IgnoreClosedPipeSignal() { signal(SIGPIPE, SIG_IGN); }

bool ClosedPipe(int error) { return error == EPIPE; }

// The write end of a pipe reports POLLERR once no reader is left, a socket POLLHUP;
// a terminal's hang-up is SIGHUP's business, a file has no reader.
bool PipeReaderGone(std::FILE* stream) {
    const int fd = fileno(stream);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) return false;
    pollfd end = {fd, 0, 0};
    return poll(&end, 1, 0) == 1 && (end.revents & (POLLERR | POLLHUP)) != 0;
}
