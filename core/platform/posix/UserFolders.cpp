/*
 * Finds the user's home folder and the running program's folder, tests whether a path is a
 * directory, and decides whether one path lies inside another. Paths cross the interface as UTF-16
 * and become UTF-8 at each system call. FolderWithin first passes both sides through Canonical, so
 * that links and closing slashes do not make one folder look like two.
 */
#include "platform/UserFolders.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "state/TextOps.h"

namespace {
std::string Narrow(const std::u16string& text) { return Utf8Of(text.c_str()); }

std::u16string Widened(const std::string& text) {
    // One UTF-16 unit per UTF-8 byte, plus a terminator, is enough room, since no character takes
    // more units than bytes.
    std::u16string wide(text.size() + 1, u'\0');
    WidenUtf8(&wide[0], wide.size(), text.c_str());
    wide.resize(WideLength(wide.c_str()));
    return wide;
}

// The path with its links followed where it exists; as written (without a closing
// slash) where it does not.
std::string Canonical(const std::string& path) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved)) return resolved;
    std::string text = path;
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}
}  // namespace

std::u16string DocumentsFolder() {
    // HOME is used only when it is absolute; an empty or relative HOME falls through to the
    // password database.
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return Widened(home);
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) return Widened(user->pw_dir);
    return std::u16string();
}

std::u16string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::u16string();
    std::string file(path, static_cast<std::size_t>(n));
    // An executable directly under the root keeps "/": for "/prog" the last slash is at 0, which
    // gives substr(0, 1).
    return Widened(file.substr(0, file.rfind('/') == 0 ? 1 : file.rfind('/')));
}

bool FolderExists(const std::u16string& folder) {
    struct stat info;
    return !folder.empty() && stat(Narrow(folder).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FolderWithin(const std::u16string& path, const std::u16string& folder) {
    if (path.empty() || folder.empty()) return false;
    const std::string inner = Canonical(Narrow(path)), outer = Canonical(Narrow(folder));
    if (inner == outer) return true;
    // The closing slash stops "/home/ab" from counting as within "/home/a".
    const std::string prefix = outer == "/" ? outer : outer + "/";
    return inner.compare(0, prefix.size(), prefix) == 0;
}
