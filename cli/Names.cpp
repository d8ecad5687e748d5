/*
 * Maps the names a script types to parameter-table indices and back to labels, and builds the
 * reason a name is refused. ParseAssignments checks each NAME=VALUE with ParameterByName and
 * Settable. On a failure, NoSuchParameter reuses ParameterByName to tell an unknown name from one
 * that exists but cannot be set, and ranks the table's names by EditDistance for a suggestion.
 * Every lookup walks the table in index order.
 */
#include "cli/Names.h"

#include <algorithm>
#include <cctype>

#include "configfile/ConfigFile.h"
#include "state/ParameterTable.h"

std::string Label(int index) { return std::string(ParameterDirectoryName(index)) + "/" + kParameterNames[index]; }

namespace {
// Names are taken without regard to case, as the console's own help spells them
// ("Cd", "Passwd") and as people type them.
bool SameName(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    // True only when both strings end together: "Cur" against "Current" stops with b[3] still 'r',
    // so it is no match.
    return i == a.size() && b[i] == 0;
}
}  // namespace

int ParameterByName(const std::string& name) {
    // Splits at the first slash only, so "/Current" counts as no directory, and "Config/Current/x"
    // looks for the bare name "Current/x", which matches nothing.
    std::size_t slash = name.find('/');
    std::string directory = slash == std::string::npos ? "" : name.substr(0, slash);
    std::string bare = slash == std::string::npos ? name : name.substr(slash + 1);
    for (int i = 0; i < kParameterCount; ++i) {
        // Entries with an empty name never match; with no directory given, the first entry of that
        // name in table order wins.
        if (kParameterNames[i][0] == 0 || !SameName(bare, kParameterNames[i])) continue;
        if (directory.empty() || SameName(directory, ParameterDirectoryName(i))) return i;
    }
    return -1;
}

bool Settable(int index) {
    for (int n = 0; n < kFileValueCount; ++n) {
        if (FileValueIndex(n) == index) return true;
    }
    return false;
}

namespace {
// Letters apart from case, for the nearest name.
int EditDistance(const std::string& a, const std::string& b) {
    std::vector<int> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // One row serves for the whole table: `diagonal` keeps the previous row's value at j-1
        // before it is overwritten. "Curent" against "Current" gives 1.
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            int above = row[j];
            bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}
}  // namespace

std::string NoSuchParameter(const std::string& name, bool settableOnly) {
    std::string bare = name.substr(name.find('/') == std::string::npos ? 0 : name.find('/') + 1);
    // The list in the table's order, the same for every name asked for.
    std::vector<std::string> names;
    for (int i = 0; i < kParameterCount; ++i) {
        if (kParameterNames[i][0] == 0 || (settableOnly && !Settable(i))) continue;
        // A name shared by several directories is listed once.
        if (std::find(names.begin(), names.end(), kParameterNames[i]) == names.end()) names.push_back(kParameterNames[i]);
    }
    // On a tie min_element keeps the earlier name, so the suggestion follows table order.
    const auto nearest = std::min_element(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return EditDistance(bare, a) < EditDistance(bare, b);
    });
    int index = ParameterByName(name);
    // A name that resolves here exists but is not settable, so no suggestion is added to it.
    std::string why = index >= 0 ? name + " cannot be set" : "no parameter " + name;
    if (index < 0 && EditDistance(bare, *nearest) <= 3) why += " - did you mean " + *nearest + "?";
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
    return why + " (" + (settableOnly ? "settable: " : "parameters: ") + list + ")";
}

bool ParseAssignments(const std::vector<std::string>& arguments, std::vector<std::pair<int, std::string>>* out,
                      std::string* error) {
    // The first bad argument ends the parse; pairs added to out before it stay there.
    for (const std::string& a : arguments) {
        // Only the first '=' splits, so a value may itself hold '=', and "Current=" gives an empty
        // value.
        std::size_t equals = a.find('=');
        if (equals == std::string::npos) {
            *error = "not NAME=VALUE: " + a;
            return false;
        }
        int index = ParameterByName(a.substr(0, equals));
        if (index < 0 || !Settable(index)) {
            *error = NoSuchParameter(a.substr(0, equals), true);
            return false;
        }
        std::string value = a.substr(equals + 1);
        // A control character would end the console line early: checked before anything goes out.
        for (unsigned char c : value) {
            // Bytes from 0x80 up pass this check.
            if (c < 0x20 || c == 0x7F) {
                *error = "a value holds a control character: " + a.substr(0, equals);
                return false;
            }
        }
        out->emplace_back(index, value);
    }
    return true;
}
