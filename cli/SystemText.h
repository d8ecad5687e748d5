#pragma once
// zl-cli's texts are UTF-8 from end to end; what differs per system is where text
// meets the system. Linux hands arguments over as bytes, names files by bytes and
// writes bytes. Windows hands them over in its code page (and only the wide command
// line holds every character), names files by wide names (the core turns its UTF-8
// paths into them), and shows text in a console through its wide calls, whatever the
// console's code page; a redirected stream gets the UTF-8 bytes.
#include <cstdio>
#include <string>
#include <vector>

// The command line's arguments as UTF-8, argv[0] first.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// A file name given as UTF-8, as the core's file calls take it; false for a name this
// system's file calls cannot spell (another file's name, cut or guessed, would be worse).
bool FileSystemPath(const std::string& name, std::string* path);

// std::fopen for a path from FileSystemPath.
std::FILE* OpenFile(const std::string& path, const char* mode);

// Writes UTF-8 `text` to `stream` and flushes it; false with errno set when that failed.
// A byte that is no UTF-8 stands for its Latin-1 character, as in the JSON.
bool WriteText(std::FILE* stream, const std::string& text);
