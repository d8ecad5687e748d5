/*
 * Here text is already bytes: arguments and file names pass through unchanged, so FileSystemPath
 * never refuses a name. WriteText only passes the text through ValidUtf8, then writes and flushes
 * it.
 */
#include "cli/SystemText.h"

#include "state/TextOps.h"

std::vector<std::string> ProgramArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

bool FileSystemPath(const std::string& name, std::string* path) {
    *path = name;
    return true;
}

std::FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

bool WriteText(std::FILE* stream, const std::string& text) {
    const std::string utf8 = ValidUtf8(text);
    return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size() && std::fflush(stream) == 0;
}
