#pragma once
// The building blocks of every exchange with the controller's console, on the worker
// thread: take the next complete line into ConsoleLine and classify it, take a value
// out of a "<VAL>" line, and bring the console to a fresh prompt before sending one
// command. Every wait is bounded; nothing the controller sends can overrun a buffer.

#include "console/LineKinds.h"

// The line end of everything sent: a line feed alone.
extern const char LineEnd[];

// Waits up to waitRounds + 1 steps of 10 ms for a complete line (fewer once the
// program is ending or the line is lost), leaves it in ConsoleLine and classifies it.
// Fast, the console's prompt shown whole after the echo is the silence that ends the
// wait at once (ReplyNone).
ReplyCode ClassifyReply(int waitRounds);

// Waits up to waitRounds + 1 steps of 10 ms until the console shows `prompt` as an
// unfinished line (it prints "Password:" and its kin without a line end and waits);
// the prompt stays in the receive buffer, to complete with the answer's echo. False
// at once when a complete line arrives first (left for ClassifyReply) or another
// prompt shows, and when the time runs out or the program is ending. A secret goes
// out only after this said true: typed at any other prompt it would be echoed and run.
bool AwaitPrompt(ReplyCode prompt, int waitRounds);

// Pure: the value of a "<VAL>" line naming parameter `index`, everything after the
// second blank, into a 100-character buffer. False for a line of another shape.
bool ExtractValue(const char* line, int index, char* value);

// ExtractValue on ConsoleLine, stored in the ParameterTable when it succeeds.
bool ParseValueLine(int index);

// Writes a whole text to SerialPort and pauses 100 ms, as every write to the console;
// the traffic log keeps it (a secret one, a password, as stars). Once the program is
// ending (quit) nothing is sent. A secret says whether the port took it: one a lost
// line never carried cannot have changed the unit.
// Fast (console/Pacing.h): no pause, and a line goes out once the console shows its
// prompt whole; an unprompted one goes out at once (the console's state is unknown).
void WriteToConsole(const char* text);
void WriteUnpromptedToConsole(const char* text);
bool WriteSecretToConsole(const char* text);

// ReadLine into ConsoleLine and DiscardInput, with what they take kept in the traffic
// log. Fast, the drain ends at the console's prompt instead of after 100 ms of quiet.
int ReadConsoleLine();
bool DiscardConsoleInput();
// The next line of a controller message into ConsoleLine, false for none. Fixed pace:
// a line already complete; fast: one still coming, until the console shows its prompt
// (or 100 ms pass without one, which ends the fast dialogue).
bool ReadMessageLine();
// The fixed drain, whatever the pacing, until no byte came for 100 ms: only quiet
// tells a console that talks unasked from one that answers. False when it never fell
// quiet within kMaxDiscardRounds or the program is ending.
bool AwaitQuietConsole();

// Sends one command line after seeing a fresh prompt; without the prompt, or when the
// console does not fall quiet first, it sets connectionLost and sends nothing but (at
// most) the empty line.
bool SendCommand(const char* command);
