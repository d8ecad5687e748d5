#pragma once
// How the exchanges with the console are paced. By default by fixed pauses: 100 ms
// after every line written, 100 ms of quiet for every drain. With the fast dialogue
// chosen (--fast) the console paces them: a line goes out once the console shows its
// prompt whole and has stayed quiet for the guard gap, a drain ends at the prompt, and
// the prompt shown with nothing after it is the silence that ends an answer. The lines
// sent and the judgement of every reply are the same either way. What the fast
// dialogue cannot judge (an echo that is not the line sent, a line nobody asked for,
// no prompt or answer in time) turns it off for the rest of the session, said once in
// the traffic log and the status line. Worker thread only, but for the choice and
// FastDialogue.

#include <chrono>

// The pause between the prompt's last byte and the next line written: an RS485
// adapter must turn its line around from receiving to sending.
constexpr unsigned kGuardGapMs = 2;
// Without a byte for this long and no prompt shown, the fast dialogue gives up: the
// fixed pacing's own pause after a line is as long.
constexpr unsigned kFastStallMs = 100;

// The front end's choice (--fast), made before a session starts; off by default.
void ChooseFastDialogue(bool fast);

// A new console session (each login): the pacing as chosen, nothing noted yet.
void BeginDialogue();
// The fast dialogue is in force (any thread: the status bar shows it).
bool FastDialogue();
// What the front end chose, in force from the next session.
bool FastDialogueChosen();
// Turns it off for the rest of the session and says so once: string 220 with the
// reason, string 221 ... 224.
void EndFastDialogue(unsigned reason);

// Pure: `tail`, a line not yet ended, is a prompt shown whole: the console's prompt
// (the model name and ">"), "Login:", "Password:" or a password prompt, each with the
// blank the console prints after it.
bool PromptComplete(const char* tail);

// The fast dialogue's view of the console, from the bytes received.
// Sleeps until a byte arrives, at most `ms` (fixed pacing: sleeps `ms`).
void WaitForConsole(unsigned ms);
// True when the console shows its prompt whole after the last complete line and has
// been quiet for the guard gap since; otherwise, in `waitMs`, how long to wait before
// looking again. With no complete line pending it remembers that the console waits at
// its prompt: a line taken after that is one nobody asked for.
bool ConsoleWaits(unsigned* waitMs);
// Before a line is written: waits until the console waits at its prompt (lines still
// pending are the caller's). False, with the fast dialogue ended, when a line nobody
// asked for came after the prompt, or no prompt came in time.
bool AwaitTurn();
// Around each line written while fast: `prompted` says it answers a prompt shown
// whole, so its echo (the prompt and the line) is checked when it comes; a `secret`
// one's echo may be masked or missing.
void NoteWritten(const char* text, bool prompted, bool secret);
// Once the port took a line.
void NoteWriteDone();
// Where the fast dialogue's wait for a line gives up that the fixed pacing makes
// waitRounds + 1 looks 10 ms apart for: never before the fixed pacing would. Its looks
// begin after its 100 ms pause behind the line written and its sleeps only ever run
// long, so the rounds are counted from the end of that pause (or from now, when
// later), each as long as this machine sleeps one.
std::chrono::steady_clock::time_point ReplyDeadline(int waitRounds);
// Each line taken from the console while fast: the echo that is not the line sent, or
// a line after the prompt, ends the fast dialogue.
void NoteLineTaken(const char* line);
// An echo is still to come.
bool EchoDue();
