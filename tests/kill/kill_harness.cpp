// The save path under SIGKILL: the game is killed at random moments while it
// writes its preferences and started again on the same data folder, over and
// over. Every value it had flushed before a kill must come back, whole, and
// the database must pass SQLite's integrity check.
//
//   kill_harness GAME DATA-DIR KILLS [SEED]
//
// The game runs a console script fed line by line on its standard input. A
// round sets one generation of values (an int, a float and strings of a few
// kB), lets the store's flush timer save them, then prints the generation.
// The console flushes its output whenever it waits for the next line, so once
// that line is read back the generation is on disk. A kill comes at a random
// moment of a later round, most often while the store is writing.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kStrings = 24;  // string keys per generation, from 512 bytes to about 5 kB

std::string stringValue(long generation, int i) {
    std::string v = "g" + std::to_string(generation) + "k" + std::to_string(i);
    v.resize(512 + 192 * static_cast<std::size_t>(i), static_cast<char>('a' + i));
    return v;
}

std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t n = 0;
    for (std::size_t i = at; i < at + 4 && i < bytes.size(); ++i) n = (n << 8) | static_cast<unsigned char>(bytes[i]);
    return n;
}

// Whether the write-ahead log ends in frames of a transaction that never
// committed: frames whose salts match the log's header, the last of them no
// commit. Such a kill came while a save was being written.
bool endsUncommitted(const fs::path& wal) {
    std::ifstream in(wal, std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(in), {}};
    if (log.size() < 32) return false;
    const std::size_t frame = 24 + bigEndian(log, 8);
    bool open = false;
    for (std::size_t at = 32; at + frame <= log.size(); at += frame) {
        if (bigEndian(log, at + 8) != bigEndian(log, 16) || bigEndian(log, at + 12) != bigEndian(log, 20)) break;
        open = bigEndian(log, at + 4) == 0;
    }
    return open;
}

// One generation: the int names it, the float and the strings follow from it.
std::string round(long generation) {
    std::string s = "set pref int kill.gen " + std::to_string(generation) + "\n";
    s += "set pref float kill.volume " + std::to_string(generation) + ".5\n";
    for (int i = 0; i < kStrings; ++i)
        s += "set pref string kill.s" + std::to_string(i) + " \"" + stringValue(generation, i) + "\"\n";
    // The timer saves 3 s after the first change; the print follows the save.
    return s + "seconds 3.5\nprint pref kill.gen\n";
}

std::string genLine(long generation) { return "pref kill.gen = " + std::to_string(generation); }

class Game {
public:
    Game(const std::string& binary, const fs::path& data, const fs::path& log) {
        int toGame[2], fromGame[2];
        if (pipe(toGame) != 0 || pipe(fromGame) != 0) std::abort();
        pid_ = fork();
        if (pid_ < 0) std::abort();
        if (pid_ == 0) {
            dup2(toGame[0], 0);
            dup2(fromGame[1], 1);
            const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (err >= 0) dup2(err, 2);
            for (int fd : {toGame[0], toGame[1], fromGame[0], fromGame[1], err}) close(fd);
            const std::string dir = data.string();
            execl(binary.c_str(), binary.c_str(), "--headless", "--data-dir", dir.c_str(), "--script", "-",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toGame[0]);
        close(fromGame[1]);
        in_ = toGame[1];
        out_ = fdopen(fromGame[0], "r");
    }
    ~Game() {
        if (pid_ > 0) kill();
        close(in_);
        std::fclose(out_);
        std::free(line_);
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    bool send(const std::string& text) {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = write(in_, text.data() + done, text.size() - done);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    // The next line the game prints; false once it has ended.
    bool read(std::string& line) {
        const ssize_t n = getline(&line_, &capacity_, out_);
        if (n <= 0) return false;
        line.assign(line_, static_cast<std::size_t>(n));
        if (!line.empty() && line.back() == '\n') line.pop_back();
        return true;
    }
    // Reads up to `marker`; the lines before it go to `before`.
    bool readUntil(const std::string& marker, std::vector<std::string>& before) {
        for (std::string line; read(line);) {
            if (line == marker) return true;
            before.push_back(line);
        }
        return false;
    }
    void kill() {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    std::FILE* out_ = nullptr;
    char* line_ = nullptr;
    std::size_t capacity_ = 0;
};

std::string integrityCheck(const fs::path& db) {
    sqlite3* c = nullptr;
    std::string result = "cannot be opened";
    if (sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        result = sqlite3_errmsg(c);
        if (sqlite3_prepare_v2(c, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
            result.clear();
            while (sqlite3_step(st) == SQLITE_ROW) result += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(c);
    return result;
}

bool logMentions(const fs::path& log, const char* word) {
    std::ifstream in(log);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    return text.find(word) != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: kill_harness GAME DATA-DIR KILLS [SEED]\n");
        return 2;
    }
    const std::string game = argv[1];
    const fs::path data = argv[2];
    const int kills = std::atoi(argv[3]);
    const unsigned seed = argc == 5 ? static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)) : std::random_device{}();
    std::mt19937 random(seed);
    signal(SIGPIPE, SIG_IGN);  // a game that died early shows up as a failed read
    fs::remove_all(data);
    fs::create_directories(data);
    const fs::path log = data.string() + ".log";
    fs::remove(log);
    const fs::path db = data / "prefs.db";

    long flushed = 0;   // the last generation read back before a kill
    long sent = 0;      // the last generation sent
    long checked = 0, lost = 0, corrupt = 0, starts = 0, done = 0, inSave = 0;
    double roundSeconds = 0.05;  // how long a round takes, learned as the run goes
    const auto report = [&](long& count, const std::string& why) {
        std::fprintf(stderr, "kill_harness: %s (seed %u)\n", why.c_str(), seed);
        ++count;
    };
    const auto fail = [&](const std::string& why) { report(corrupt, why); };

    for (int k = 0; k <= kills; ++k) {
        Game g(game, data, log);
        ++starts;
        // What survived the last kill: the generation, then every value of it.
        std::vector<std::string> lines;
        std::string line;
        if (!g.send("print pref kill.gen\n") || !g.read(line) || line.rfind("pref kill.gen = ", 0) != 0) {
            fail("the game did not start on the data folder: " + line);
            break;
        }
        const long found = std::strtol(line.c_str() + 16, nullptr, 10);
        ++checked;
        if (found < flushed) {
            report(lost, "generation " + std::to_string(flushed) + " was flushed but " + std::to_string(found) +
                             " came back");
        } else if (found > sent) {
            fail("generation " + std::to_string(found) + " came back, never sent");
        }
        if (found > 0) {
            std::string check = "expect pref kill.volume == " + std::to_string(found) + ".5\n";
            for (int i = 0; i < kStrings; ++i)
                check += "expect pref kill.s" + std::to_string(i) + " == \"" + stringValue(found, i) + "\"\n";
            if (!g.send(check + "print pref kill.gen\n") || !g.readUntil(genLine(found), lines)) {
                fail("the game ended while its values were checked");
                break;
            }
            checked += 1 + kStrings;
            // A failed expectation is a value of that generation missing or from another one.
            for (const std::string& l : lines) fail("generation " + std::to_string(found) + " is torn: " + l.substr(0, 120));
        }
        if (const std::string r = integrityCheck(db); r != "ok") fail("integrity check: " + r);
        for (const char* word : {"damaged", "cannot open", "could not save"})
            if (logMentions(log, word)) fail(std::string("the game's log says \"") + word + "\"; see " + log.string());
        if (lost > 0 || corrupt > 0 || k == kills) break;

        // A few whole rounds, then the kill somewhere in the next one.
        flushed = found;
        sent = found;
        const int whole = std::uniform_int_distribution<int>(0, 2)(random);
        bool alive = true;
        for (int r = 0; r < whole && alive; ++r) {
            const auto start = Clock::now();
            alive = g.send(round(++sent)) && g.readUntil(genLine(sent), lines);
            roundSeconds = 0.8 * roundSeconds + 0.2 * std::chrono::duration<double>(Clock::now() - start).count();
            if (alive) flushed = sent;
        }
        if (!alive) {
            fail("the game ended during a round");
            break;
        }
        const fs::path wal = data / "prefs.db-wal";
        std::error_code ec;
        const auto written = fs::last_write_time(wal, ec);
        const auto writing = [&] {
            std::error_code e;
            const auto t = fs::last_write_time(wal, e);
            return !e && (ec || t != written);
        };
        g.send(round(++sent));
        const auto inRound = std::chrono::duration<double>(
            std::uniform_real_distribution<double>(0, 1.5 * roundSeconds)(random));
        if (std::bernoulli_distribution(0.5)(random)) {
            // At any moment of the round.
            std::this_thread::sleep_for(inRound);
        } else {
            // While it saves: soon after the save starts writing its log.
            const auto giveUp = Clock::now() + std::chrono::duration<double>(2 * roundSeconds);
            while (!writing() && Clock::now() < giveUp) {
            }
            std::this_thread::sleep_for(std::chrono::microseconds(
                std::uniform_int_distribution<int>(0, 1000)(random)));
        }
        g.kill();
        ++done;
        if (endsUncommitted(wal)) ++inSave;
    }
    std::printf("kill harness (seed %u): %ld kills, %ld starts, %ld values checked, %ld lost, %ld corrupt; "
                "%ld kills among a save's uncommitted log frames, %ld generations written\n",
                seed, done, starts, checked, lost, corrupt, inSave, sent);
    return done == kills && lost == 0 && corrupt == 0 ? 0 : 1;
}
