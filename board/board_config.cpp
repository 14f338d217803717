/*
 * Turns environment variables and command-line options into a BoardConfig by way of one table,
 * kSettings, which also supplies the usage text and the wording of most refusals.
 * parseBoardOptions applies the environment first and the options after it, so an option
 * overwrites what a variable set, and a field that neither mentions keeps what the caller put in
 * config. Values are checked as they are applied; validate then checks the finished config, since
 * rules that join two fields, such as host and private code, can't be judged sooner. The first
 * refusal ends the parse and leaves config partly filled.
 */
#include "board/board_config.hpp"

#include <charconv>
#include <fstream>

#include "board/secret.hpp"

namespace tillmark::board {

namespace {

// The whole text must be one decimal integer. from_chars skips no leading spaces and takes no '+',
// and the test on end refuses leftovers: "80x" stops at the x, "0.5" at the point. Empty text or a
// number too big for long long shows up in ec.
bool parseWhole(const std::string& text, long long low, long long high, long long& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

bool isLoopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

bool isBoardName(const std::string& name) {
    return !name.empty() && name.size() <= 64 && isCodeAlphabet(name);
}

// The first line of a file that only its owner should be able to read.
bool readCodeFile(const std::string& path, std::string& code, std::string& error) {
    std::ifstream in(path);
    char line[256] = {};
    // getline also fails on an empty file and on a first line of 256 characters or more, so an
    // overlong line is refused rather than cut short. A blank first line does succeed, as an empty
    // code.
    if (!in || !in.getline(line, sizeof line)) {
        error = "cannot read the private code from " + path;
        return false;
    }
    // getline drops the '\n' but keeps the '\r' of a Windows line ending, which would otherwise
    // count as a 45th character.
    code = line;
    while (!code.empty() && (code.back() == '\r' || code.back() == ' ')) code.pop_back();
    return true;
}

using Apply = bool (*)(const std::string& value, BoardConfig& config, std::string& error);

// apply writes the field and returns false to refuse the value. It may put its own reason in
// error; if it leaves error empty, applySetting builds one from help, so help has to read well
// both in the usage text and after "expected".
struct Setting {
    const char* option;  // null: environment only
    const char* env;
    const char* help;
    Apply apply;
};

// A number setting that refuses anything outside its range.
template <class T, long long Low, long long High, T BoardConfig::*Field>
bool number(const std::string& value, BoardConfig& config, std::string&) {
    // The range also keeps the cast within T. As n is whole, a rate of 0.5 is refused although the
    // field is a double.
    long long n;
    if (!parseWhole(value, Low, High, n)) return false;
    config.*Field = static_cast<T>(n);
    return true;
}

// Row order counts for the environment: TILLMARK_BOARD_PRIVATE_CODE stands below the file setting,
// so it wins when both variables are set.
const Setting kSettings[] = {
    {"--host", "TILLMARK_BOARD_HOST", "address to listen on (127.0.0.1); beyond loopback only with a private code of your own",
     [](const std::string& v, BoardConfig& c, std::string&) {
         c.host = v;
         return !v.empty();
     }},
    {"--port", "TILLMARK_BOARD_PORT", "port to listen on, 0 for any free one (8090)", number<int, 0, 65535, &BoardConfig::port>},
    {"--private-code-file", "TILLMARK_BOARD_PRIVATE_CODE_FILE", "file whose first line is the 44-character private code",
     [](const std::string& v, BoardConfig& c, std::string& error) {
         return readCodeFile(v, c.codes.privateCode, error);
     }},
    {nullptr, "TILLMARK_BOARD_PRIVATE_CODE", "the 44-character private code itself",
     [](const std::string& v, BoardConfig& c, std::string&) {
         c.codes.privateCode = v;
         return true;
     }},
    {"--public-code", "TILLMARK_BOARD_PUBLIC_CODE", "the read-only code",
     [](const std::string& v, BoardConfig& c, std::string&) {
         c.codes.publicCode = v;
         return true;
     }},
    {"--storage", "TILLMARK_BOARD_STORAGE", "sqlite or redis (sqlite)",
     [](const std::string& v, BoardConfig& c, std::string&) {
         if (v == "sqlite") c.storage = StorageKind::Sqlite;
         else if (v == "redis") c.storage = StorageKind::Redis;
         else return false;
         return true;
     }},
    {"--data-dir", "TILLMARK_BOARD_DATA_DIR", "folder of the SQLite board (board.db)",
     [](const std::string& v, BoardConfig& c, std::string&) {
         c.dataDir = v;
         return !v.empty();
     }},
    {"--redis", "TILLMARK_BOARD_REDIS", "Redis server as HOST:PORT (127.0.0.1:6379)",
     [](const std::string& v, BoardConfig& c, std::string&) {
         // Splitting at the last colon leaves earlier ones in the host: "::1:6379" gives host
         // "::1" and port 6379. A missing host, as in ":6379", and port 0 are refused.
         std::size_t colon = v.rfind(':');
         long long port;
         if (colon == std::string::npos || colon == 0 || !parseWhole(v.substr(colon + 1), 1, 65535, port)) return false;
         c.redis = {v.substr(0, colon), static_cast<int>(port)};
         return true;
     }},
    {"--board", "TILLMARK_BOARD_NAME", "board name; one database or Redis server holds many (main)",
     [](const std::string& v, BoardConfig& c, std::string&) {
         c.board = v;
         return isBoardName(v);
     }},
    {"--lines", "TILLMARK_BOARD_LINES", "entries in an answer, 1 to 1000 (100)",
     number<std::size_t, 1, 1000, &BoardConfig::lines>},
    {"--rate", "TILLMARK_BOARD_RATE", "requests per second per client address, 0 for no limit (10)",
     number<double, 0, 1000000, &BoardConfig::rate>},
    {"--burst", "TILLMARK_BOARD_BURST", "requests a client address may make at once (20)",
     number<double, 1, 1000000, &BoardConfig::burst>},
    {"--threads", "TILLMARK_BOARD_THREADS", "worker threads, 0 for one per core and at least 8 (0)",
     number<int, 0, 256, &BoardConfig::threads>},
};

bool applySetting(const Setting& s, const std::string& value, const char* source, BoardConfig& config,
                  std::string& error) {
    if (s.apply(value, config, error)) return true;
    // The value itself is not repeated: it may be a code.
    if (error.empty()) error = std::string("bad value for ") + source + ": expected " + s.help;
    return false;
}

}  // namespace

bool usesDevelopmentCode(const BoardConfig& config) {
    return config.codes.privateCode == kDevelopmentPrivateCode;
}

bool validate(const BoardConfig& config, std::string& error) {
    if (!isPrivateCode(config.codes.privateCode)) {
        error = "the private code must be 44 characters: letters, digits, '-' or '_'";
    } else if (!isPublicCode(config.codes.publicCode)) {
        error = "the public code must be 1 to 64 characters: letters, digits, '-' or '_'";
    } else if (config.codes.publicCode == config.codes.privateCode) {
        error = "the public code must differ from the private code";
    } else if (!isBoardName(config.board)) {
        error = "the board name must be 1 to 64 characters: letters, digits, '-' or '_'";
    } else if (config.lines < 1 || config.lines > 1000) {
        error = "an answer lists 1 to 1000 entries";
    } else if (usesDevelopmentCode(config) && !isLoopback(config.host)) {
        error = "the development private code only listens on loopback; set TILLMARK_BOARD_PRIVATE_CODE or "
                "--private-code-file to listen on " + config.host;
    } else {
        return true;
    }
    return false;
}

bool parseBoardOptions(const std::vector<std::string>& args, const EnvLookup& env, BoardConfig& config,
                       std::string& error) {
    for (const Setting& s : kSettings) {
        const char* value = env(s.env);
        // An empty variable counts as unset. A bad one ends the parse even if an option would have
        // replaced its value.
        if (value && *value && !applySetting(s, value, s.env, config, error)) return false;
    }
    // args holds option and value pairs, without the program name. A repeated option is applied
    // again, so its last value stands.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const Setting* found = nullptr;
        for (const Setting& s : kSettings)
            if (s.option && args[i] == s.option) found = &s;
        if (!found) {
            error = "unknown option " + args[i];
            return false;
        }
        if (i + 1 >= args.size()) {
            error = args[i] + " needs a value";
            return false;
        }
        // The next argument is taken as the value whatever it looks like: in "--port --lines" the
        // port is "--lines", and is refused.
        if (!applySetting(*found, args[++i], found->option, config, error)) return false;
    }
    return validate(config, error);
}

std::string boardUsage() {
    std::string text = "usage: tillmark-board [OPTION VALUE]...\n";
    for (const Setting& s : kSettings) {
        std::string names = s.option ? std::string(s.option) + " VALUE, " + s.env : s.env;
        text += "  " + names + "\n      " + s.help + "\n";
    }
    return text;
}

}  // namespace tillmark::board
