/*
 * Reads zl-cli's command line into Options, or refuses it with a one-line reason before any port
 * is touched, and fetches passwords without ever taking them from argv. ParseOptions first walks
 * every argument, filling flags, valued options and the monitor-only options, and gathers the rest
 * as positionals. Only after that walk does it name the command and check the combinations, so
 * options may stand before or after the command. SecretFrom reads a password from a file, then an
 * environment variable, then a given fallback.
 */
#include "cli/Options.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "cli/SystemText.h"

const char kCliUsage[] =
    "usage: zl-cli [OPTION...] COMMAND [ARGUMENT...]   (options may also follow the command)\n"
    "\n"
    "commands:\n"
    "  ports                      the ports found, COM name and device\n"
    "  info                       firmware line, temperature, supply voltage, error\n"
    "  get [NAME...]              read parameters (by default all the desktop program reads)\n"
    "  set NAME=VALUE...          write, each read back; stops at the first refusal\n"
    "  start | stop | save        the controller's commands\n"
    "  dump FILE.xml              read everything and write a parameter file\n"
    "  load FILE.xml              as Open in the desktop program: the file checked, then Stop,\n"
    "                             the values, Ver, Save (a refused file sends nothing)\n"
    "  diff FILE.xml              the file against the controller, nothing sent\n"
    "  show FILE.xml              a parameter file's values, checked as Open checks them (no port)\n"
    "  passwd                     change the password: the current one is the login password\n"
    "  monitor                    temperature, supply voltage and error read back to back, one\n"
    "                             row of all three each interval, until Ctrl+C or --count rows\n"
    "\n"
    "options (--name VALUE or --name=VALUE):\n"
    "  --port COMn|PATH           the port (needed by every command but ports)\n"
    "  --user NAME                the console user (default: user)\n"
    "  --password-file FILE       the login password: the first line of FILE\n"
    "  --password-env VAR         the login password: the environment variable VAR\n"
    "                             (without either, the controller's default)\n"
    "  --new-password-file FILE   passwd: the new password, the first line of FILE\n"
    "  --new-password-env VAR     passwd: the new password, the environment variable VAR\n"
    "  --json                     print the result as one JSON object\n"
    "  --quiet                    no progress lines and no notices (the result is printed;\n"
    "                             the fast dialogue turned off is still said)\n"
    "  --log FILE                 write the console traffic to FILE, passwords masked\n"
    "  --fast                     pace the dialogue by the controller's prompt, not by fixed\n"
    "                             pauses (the same lines; back to the pauses, said once, on\n"
    "                             anything it cannot judge)\n"
    "  --interval SECONDS         monitor: a row every SECONDS (default 2)\n"
    "  --count N                  monitor: stop after N rows\n"
    "  --csv                      monitor: CSV under a header (--json: one JSON object a row)\n"
    "  -h, --help                 this text (on Windows also /?)\n"
    "  --version                  the program's version\n"
    "\n"
    "NAME is a parameter, as Current or Config/Current. Passwords never go on the command line.\n"
    "Exit codes: 0 success, 1 a difference or a refused value, 2 usage, 3 port not opened,\n"
    "4 login failed or controller lost, 5 file refused, 6 output lost (standard output or\n"
    "the log could not be written), 130 interrupted (Ctrl+C), 141 the reader closed the\n"
    "pipe (zl-cli monitor | head -3: ends quietly), 143 terminated.\n";

namespace {
// Checked only once every argument has been read, so an error in any option is reported before an
// unknown command.
const std::set<std::string> kCommands = {"ports", "info", "get", "set", "start", "stop",
                                         "save", "dump", "load", "diff", "show", "passwd", "monitor"};

// A number of seconds: digits with an optional fraction, at least a tenth, at most a day.
bool Seconds(const std::string& text, double* seconds) {
    char* end = nullptr;
    // Allowing only digits and dots rules out a sign, an exponent, spaces, "inf" and "nan" before
    // strtod sees the text.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
    const double value = std::strtod(text.c_str(), &end);
    // strtod must consume the whole text: "1.2.3" stops at the second dot and "." consumes
    // nothing, so both fail, while "0.05" reads but falls below the floor.
    if (*end != 0 || value < 0.1 || value > 86400) return false;
    *seconds = value;
    return true;
}

// A count of rows: 1 or more, digits only.
bool Count(const std::string& text, long* count) {
    // At most nine digits keep the value under a billion, which fits a long on every platform, so
    // atol cannot overflow; "0" passes the digit check and is refused by the final test.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *count = std::atol(text.c_str());
    return *count > 0;
}
}  // namespace

bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
    // Each valued option names the Options string it fills through a pointer to member, so one
    // code path below serves all seven.
    struct Valued {
        const char* name;
        std::string Options::*field;
    };
    const Valued valued[] = {
        {"--port", &Options::port},
        {"--user", &Options::user},
        {"--password-file", &Options::passwordFile},
        {"--password-env", &Options::passwordEnv},
        {"--new-password-file", &Options::newPasswordFile},
        {"--new-password-env", &Options::newPasswordEnv},
        {"--log", &Options::logFile},
    };
    std::vector<std::string> positional;
    std::string monitorOption;  // the last option only monitor takes
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // A lone "-" or any word not starting with '-' is positional, and after "--" every
        // argument is.
        if (optionsEnd || a.size() < 2 || a[0] != '-') {
            positional.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnd = true;
            continue;
        }
        // "--name=value" or "--name value".
        std::size_t equals = a.find('=');
        // Without '=', find gives npos and substr takes the whole argument as the name.
        std::string name = a.substr(0, equals);
        if (name == "--password" || name == "--new-password") {
            *error = name + " is not taken: a password on the command line shows in the process list";
            return false;
        }
        if (name == "--json" || name == "--quiet" || name == "--csv" || name == "--fast") {
            if (equals != std::string::npos) {
                *error = name + " takes no value";
                return false;
            }
            (name == "--json" ? options->json : name == "--csv" ? options->csv : name == "--fast" ? options->fast : options->quiet) = true;
            continue;
        }
        if (name == "--interval" || name == "--count") {
            std::string value;
            if (equals != std::string::npos) {
                value = a.substr(equals + 1);
            } else if (i + 1 < argc) {
                // The next argument is taken even if it starts with '-', so "--count --json" fails
                // as a bad count instead of setting --json.
                value = argv[++i];
            } else {
                *error = name + " needs a value";
                return false;
            }
            const bool taken = name == "--interval" ? Seconds(value, &options->intervalSeconds)
                                                    : Count(value, &options->count);
            if (!taken) {
                *error = name == "--interval" ? "--interval takes seconds from 0.1 to 86400: " + value
                                              : "--count takes a whole number of 1 or more: " + value;
                return false;
            }
            // Only the last of --interval and --count is remembered, enough to name one in the
            // error when the command is not monitor.
            monitorOption = name;
            continue;
        }
        const Valued* option = nullptr;
        for (const Valued& v : valued) {
            if (name == v.name) option = &v;
        }
        if (!option) {
            *error = "unknown option " + name;
            return false;
        }
        if (equals != std::string::npos) {
            // A repeated option keeps its last value. "--port=" stores an empty string, which the
            // emptiness checks after the loop refuse; an empty password file or variable name is
            // later treated as not given.
            options->*(option->field) = a.substr(equals + 1);
        } else if (i + 1 < argc) {
            options->*(option->field) = argv[++i];
        } else {
            *error = name + " needs a value";
            return false;
        }
    }
    if (positional.empty()) {
        *error = "no command given";
        return false;
    }
    // The first positional is the command wherever it stood among the options; the rest keep their
    // order as its arguments.
    options->command = positional.front();
    options->arguments.assign(positional.begin() + 1, positional.end());
    if (!kCommands.count(options->command)) {
        *error = "unknown command " + options->command;
        return false;
    }
    if (!options->passwordFile.empty() && !options->passwordEnv.empty()) {
        *error = "give --password-file or --password-env, not both";
        return false;
    }
    const std::string& c = options->command;
    std::size_t n = options->arguments.size();
    bool wantsFile = c == "dump" || c == "load" || c == "diff" || c == "show";
    // --csv replaces any remembered --interval or --count, so "get --csv" is reported as --csv.
    if (options->csv) monitorOption = "--csv";
    if (c != "monitor" && !monitorOption.empty()) {
        *error = monitorOption + " is an option of monitor";
        return false;
    }
    // Only monitor can reach this check, because --csv on any other command has already failed
    // above.
    if (options->csv && options->json) {
        *error = "give --csv or --json, not both";
        return false;
    }
    // Exactly one file for dump, load, diff and show, at least one NAME=VALUE for set, and none
    // for the commands listed; get is absent, so it takes any number of names.
    if ((wantsFile && n != 1) || (c == "set" && n == 0) ||
        ((c == "ports" || c == "info" || c == "start" || c == "stop" || c == "save" || c == "passwd" ||
          c == "monitor") && n != 0)) {
        *error = "wrong arguments for " + c;
        return false;
    }
    // An empty name makes the console ask for it again, and the password would go to
    // that prompt in clear.
    const bool portless = c == "ports" || c == "show";
    // find_first_not_of finds nothing both for an empty name and for one of only spaces and tabs,
    // so both are refused.
    if (!portless && options->user.find_first_not_of(" \t") == std::string::npos) {
        *error = "an empty user name is not taken (--user NAME)";
        return false;
    }
    // ports and show open no port, so they skip both this check and the user check.
    if (!portless && options->port.empty()) {
        *error = "no port given (--port COMn or a device path)";
        return false;
    }
    return true;
}

bool IsHelpOption(const std::string& argument) {
#ifdef _WIN32
    // Windows programs answer /? with their help.
    if (argument == "/?") return true;
#endif
    return argument == "--help" || argument == "-h";
}

namespace {
// A first line longer than this makes the read fail instead of being cut short.
constexpr std::size_t kMaxSecretSize = 4096;
}  // namespace

bool SecretFrom(const std::string& file, const std::string& env, const char* fallback, std::string* secret,
                std::string* error) {
    // The file wins over the environment, and the environment over the fallback; for the login
    // password, ParseOptions has already refused the file and the variable given together.
    if (!file.empty()) {
        std::string path;
        // If FileSystemPath fails, nothing is opened and the check below reports the file as
        // unreadable.
        std::FILE* in = FileSystemPath(file, &path) ? OpenFile(path, "rb") : nullptr;
        // The first line, up to a bound no password reaches.
        std::string line;
        int c = EOF;
        bool any = false;
        // The loop may read one byte past the bound; the line then holds 4097 bytes and is
        // rejected below, so a first line of up to 4096 bytes is taken whole.
        while (in && line.size() <= kMaxSecretSize && (c = std::fgetc(in)) != EOF && c != '\n') {
            line += static_cast<char>(c);
            any = true;
        }
        // An empty file reads nothing and meets no newline, so it is refused; a file whose first
        // line is empty yields an empty password.
        const bool read = in && !std::ferror(in) && (any || c == '\n') && line.size() <= kMaxSecretSize;
        if (in) std::fclose(in);
        if (!read) {
            *error = file + ": cannot read the password";
            return false;
        }
        // Drops the carriage return of a CRLF line: "abc\r\n" gives "abc".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        *secret = line;
        return true;
    }
    if (!env.empty()) {
        // A variable set to the empty string is found and gives an empty password; only an unset
        // one is refused.
        const char* value = std::getenv(env.c_str());
        if (!value) {
            *error = "the environment has no " + env;
            return false;
        }
        *secret = value;
        return true;
    }
    // With neither a file, a variable nor a fallback there is no password to use, so the call
    // fails.
    if (!fallback) {
        *error = "no password given";
        return false;
    }
    *secret = fallback;
    return true;
}
