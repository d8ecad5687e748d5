#pragma once
// The step of a file replacement that can fail half-way (ReplaceFileW), replaceable so
// that a test can make it fail as a full disk, a virus scanner or another program holding
// the file can. Set before any save runs; nullptr gives the system's call back.
#include <windows.h>

using ReplaceFileCall = BOOL(WINAPI*)(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags,
                                      LPVOID exclude, LPVOID reserved);
void SetReplaceFileCall(ReplaceFileCall call);
