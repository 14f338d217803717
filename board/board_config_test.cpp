/*
 * Tests the path from options and environment to a checked BoardConfig, and the texts it gives
 * back. Tests of parsing go through parse, which stands a map in for the process environment, so
 * variables set on the machine running them have no effect. Accepted input is judged by the fields
 * it fills, refused input by its message, which must name the cause without repeating a private
 * code.
 */
#include "board/board_config.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "board/test_codes.hpp"

namespace tillmark::board {
namespace {

struct Parsed {
    bool ok;
    BoardConfig config;
    std::string error;
};

// p.config starts from the defaults, so fields a test leaves alone show them. The lookup returns
// pointers into env, which outlives the call, and null for a missing name, as EnvLookup asks.
Parsed parse(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
    Parsed p;
    p.ok = parseBoardOptions(
        args,
        [&env](const char* name) -> const char* {
            auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        },
        p.config, p.error);
    return p;
}

TEST(BoardConfig, DefaultsRunOnLoopbackWithTheDevelopmentCodes) {
    Parsed p = parse({});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.config.host, "127.0.0.1");
    EXPECT_EQ(p.config.port, 8090);
    EXPECT_EQ(p.config.storage, StorageKind::Sqlite);
    EXPECT_TRUE(usesDevelopmentCode(p.config));
    // validate wants 44 characters of any private code, so a default of another length would stop
    // a start without set-up.
    EXPECT_EQ(std::string(kDevelopmentPrivateCode).size(), 44u);
}

TEST(BoardConfig, OptionsWinOverTheEnvironment) {
    Parsed p = parse({"--port", "9000", "--storage", "redis", "--redis", "10.0.0.5:7000", "--lines", "20"},
                     {{"TILLMARK_BOARD_PORT", "9100"},
                      {"TILLMARK_BOARD_HOST", "0.0.0.0"},
                      {"TILLMARK_BOARD_PRIVATE_CODE", kTestPrivateCode},
                      {"TILLMARK_BOARD_PUBLIC_CODE", kTestPublicCode},
                      {"TILLMARK_BOARD_RATE", "0"},
                      {"TILLMARK_BOARD_NAME", "spring-cup"}});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.config.port, 9000);
    EXPECT_EQ(p.config.host, "0.0.0.0");
    EXPECT_EQ(p.config.codes.privateCode, kTestPrivateCode);
    EXPECT_EQ(p.config.codes.publicCode, kTestPublicCode);
    EXPECT_EQ(p.config.storage, StorageKind::Redis);
    EXPECT_EQ(p.config.redis.host, "10.0.0.5");
    EXPECT_EQ(p.config.redis.port, 7000);
    EXPECT_EQ(p.config.lines, 20u);
    EXPECT_EQ(p.config.rate, 0);
    EXPECT_EQ(p.config.board, "spring-cup");
}

TEST(BoardConfig, ThePrivateCodeFromAFile) {
    std::string path = "/tmp/tillmark-board-code-" + std::to_string(getpid());
    // The temporary stream closes at the end of this statement, so the code is on disk before
    // parse reads it. The process id keeps test processes running side by side off each other's
    // file.
    std::ofstream(path) << kTestPrivateCode << "\n";
    Parsed p = parse({"--private-code-file", path});
    std::remove(path.c_str());
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.config.codes.privateCode, kTestPrivateCode);
    EXPECT_FALSE(parse({"--private-code-file", path}).ok);  // gone now
}

TEST(BoardConfig, RefusalsNameTheSettingButNeverTheCode) {
    const std::string wrongCode = "Tq3-wZ8_pL5xVb7NcR2mKj9HsYd4Gf6AeU1oIu0yTt_";  // 43 characters
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        const char* says;
    };
    // The rows reach different refusals: "70000" is out of range, "80x" has a leftover, a lone
    // "--port" runs out of arguments, and the 43-character code gets as far as validate. In the
    // "must differ" row the shared code is valid in both roles, so only the comparison can refuse
    // it.
    const Case cases[] = {
        {{"--port", "70000"}, {}, "--port"},
        {{"--port", "80x"}, {}, "--port"},
        {{"--port"}, {}, "--port needs a value"},
        {{"--lines", "0"}, {}, "--lines"},
        {{"--storage", "mysql"}, {}, "--storage"},
        {{"--redis", "nohost"}, {}, "--redis"},
        {{"--board", "a b"}, {}, "--board"},
        {{"--private-code", "x"}, {}, "unknown option --private-code"},  // a code never goes on a command line
        {{}, {{"TILLMARK_BOARD_PORT", "-1"}}, "TILLMARK_BOARD_PORT"},
        {{}, {{"TILLMARK_BOARD_PRIVATE_CODE", wrongCode}}, "44 characters"},
        {{}, {{"TILLMARK_BOARD_PRIVATE_CODE", kTestPrivateCode}, {"TILLMARK_BOARD_PUBLIC_CODE", kTestPrivateCode}},
         "must differ"},
        {{"--public-code", "no/slash"}, {}, "public code"},
        {{"--host", "0.0.0.0"}, {}, "only listens on loopback"},  // the development code stays local
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args, c.env);
        EXPECT_FALSE(p.ok) << c.says;
        EXPECT_NE(p.error.find(c.says), std::string::npos) << p.error;
        // Both searches run for every row, since a message built from a value or from the config
        // could carry a code; rows that set no private code still hold the development one.
        EXPECT_EQ(p.error.find(wrongCode), std::string::npos) << p.error;
        EXPECT_EQ(p.error.find(kDevelopmentPrivateCode), std::string::npos) << p.error;
    }
}

TEST(BoardConfig, UsageListsEverySetting) {
    std::string usage = boardUsage();
    // The private code itself has no option, so it is looked for by its variable. This list is
    // kept by hand: a new row in kSettings is covered only once its name is added here.
    for (const char* name : {"--host", "--port", "--private-code-file", "TILLMARK_BOARD_PRIVATE_CODE", "--public-code",
                             "--storage", "--data-dir", "--redis", "--board", "--lines", "--rate", "--burst",
                             "--threads"})
        EXPECT_NE(usage.find(name), std::string::npos) << name;
}

}  // namespace
}  // namespace tillmark::board
