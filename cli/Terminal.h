#pragma once
// What differs between the systems for zl-cli's standard streams: whether a person
// watches standard error (progress lines are for people only), and how a pipe whose
// reader went away shows.
#include <cstdio>

bool ErrorStreamIsTerminal();

// Writes to a pipe whose reader went away fail (EPIPE) instead of ending the program
// (SIGPIPE), so that it can close the port and choose its exit code. Before any thread.
void IgnoreClosedPipeSignal();
// Whether the write that just failed with `error` (errno) found the reader gone.
bool ClosedPipe(int error);
// Whether `stream` is a pipe or socket whose reader has gone, asked without writing.
bool PipeReaderGone(std::FILE* stream);
