// Searches every log file in a folder for the private codes the board's tests
// and the development default use. Fails when a code appears, and when the
// folder holds no lines at all (the search would prove nothing).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "board/board_config.hpp"
#include "board/test_codes.hpp"

int main(int argc, char** argv) {
    using namespace tillmark::board;
    if (argc != 2) {
        std::fprintf(stderr, "usage: board_logs_check FOLDER\n");
        return 2;
    }
    const std::string codes[] = {kTestPrivateCode, kDevelopmentPrivateCode};
    long long lines = 0;
    int found = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1], ec)) {
        std::ifstream in(entry.path());
        std::string line;
        for (long long number = 1; std::getline(in, line); ++number, ++lines) {
            for (const std::string& code : codes) {
                if (line.find(code) == std::string::npos) continue;
                // The line itself is not printed: it holds the code.
                std::printf("%s:%lld: a private code is logged\n", entry.path().c_str(), number);
                ++found;
            }
        }
    }
    if (ec) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], ec.message().c_str());
        return 2;
    }
    std::printf("%lld log lines searched, %d with a private code\n", lines, found);
    return lines > 0 && found == 0 ? 0 : 1;
}
