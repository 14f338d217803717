/*
 * Drives parseBoardRequest and maskedTarget with literal targets and no server, then checks the
 * code helpers from secret.hpp. Routing and masking are tables: a row gives an input and the
 * result expected, and the loop under it prints the target when a row fails.
 */
#include "board/board_request.hpp"

#include <gtest/gtest.h>

#include "board/secret.hpp"
#include "board/test_codes.hpp"

namespace tillmark::board {
namespace {

using Kind = BoardRequest::Kind;

const BoardCodes kCodes{kTestPrivateCode, kTestPublicCode};
const std::string kPrivate = std::string("/") + kTestPrivateCode;
const std::string kPublic = std::string("/") + kTestPublicCode;

TEST(BoardRequest, Routes) {
    struct Case {
        std::string method;
        std::string target;
        Kind kind;
        int status;  // for refusals
    };
    // Many refused rows differ from a good address by one piece. "/add-pipe/Ann/5" has three
    // segments where four are needed, and a final "/" adds an empty one. The last row is 1 + 44 +
    // 10 + 500 + 2 = 557 bytes, over the 512 allowed, so it gets 414 before its code is looked at.
    const Case cases[] = {
        {"GET", "/health", Kind::Health, 0},
        {"GET", "/health?probe=1", Kind::Health, 0},
        {"GET", kPublic + "/pipe", Kind::Read, 0},
        {"GET", kPrivate + "/pipe", Kind::Read, 0},
        {"GET", kPrivate + "/add-pipe/Ann/5", Kind::Add, 0},
        {"GET", kPrivate + "/add-pipe/Ann/5?x=1", Kind::Add, 0},
        {"POST", kPrivate + "/add-pipe/Ann/5", Kind::Refused, 405},
        {"HEAD", "/health", Kind::Refused, 405},
        {"GET", kPublic + "/add-pipe/Ann/5", Kind::Refused, 404},  // reading code, writing path
        {"GET", "/add-pipe/Ann/5", Kind::Refused, 404},
        {"GET", kPrivate, Kind::Refused, 404},
        {"GET", kPrivate + "/", Kind::Refused, 404},
        {"GET", kPrivate + "/pipe/", Kind::Refused, 404},
        {"GET", kPrivate + "/add-pipe/Ann", Kind::Refused, 404},
        {"GET", kPrivate + "/add-pipe/Ann/5/", Kind::Refused, 404},
        {"GET", kPrivate + "/add-pipe/%7C/5", Kind::Refused, 400},
        {"GET", kPrivate + "/add-pipe/Ann/-5", Kind::Refused, 400},
        {"GET", "/", Kind::Refused, 404},
        {"GET", "", Kind::Refused, 404},
        {"GET", "*", Kind::Refused, 404},
        {"GET", "http://host" + kPrivate + "/pipe", Kind::Refused, 404},
        {"GET", kPrivate + "/add-pipe/" + std::string(500, 'a') + "/5", Kind::Refused, 414},
    };
    for (const Case& c : cases) {
        BoardRequest r = parseBoardRequest(c.method, c.target, kCodes);
        EXPECT_EQ(r.kind, c.kind) << c.method << " " << c.target;
        if (c.kind == Kind::Refused) {
            EXPECT_EQ(r.status, c.status) << c.method << " " << c.target;
        }
    }
}

TEST(BoardRequest, AddCarriesTheCleanNameAndTheScore) {
    BoardRequest r = parseBoardRequest("GET", kPrivate + "/add-pipe/a%7C999999%0Ab/42", kCodes);
    ASSERT_EQ(r.kind, Kind::Add);
    // "%7C" and "%0A" are decoded to a bar and a line break and then dropped, which joins "a",
    // "999999" and "b".
    EXPECT_EQ(r.name, "a999999b");
    EXPECT_EQ(r.score, 42);
    // "+" is a plus in a path, and "%2F" a slash inside the name.
    r = parseBoardRequest("GET", kPrivate + "/add-pipe/a+b%2Fc%20d/1", kCodes);
    EXPECT_EQ(r.name, "a+b/c d");
}

TEST(BoardRequest, MaskedTarget) {
    struct Case {
        std::string target;
        std::string logged;
    };
    const Case cases[] = {
        {kPrivate + "/add-pipe/Ann/5", "/*/add-pipe/Ann/5"},
        {kPublic + "/pipe", "/*/pipe"},
        {"/wrong-code/pipe", "/*/pipe"},             // a near miss says nothing of the code
        {kPrivate, "/*"},
        {"/health", "/health"},
        {"/health/" + std::string(kTestPrivateCode), "/health/*"},
        {"/healthy", "/*"},
        {kPrivate + "/add-pipe/" + kTestPrivateCode + "/1", "/*/add-pipe/*/1"},
        {"/x/" + std::string(kTestPrivateCode) + std::string(kTestPrivateCode), "/*/**"},
        {kPrivate + "/pipe?code=" + kTestPrivateCode, "/*/pipe"},  // queries are never logged
        {"*", "*"},
        {"", "*"},
        {"/a/" + std::string(400, 'b'), "/*/" + std::string(253, 'b') + "..."},
    };
    for (const Case& c : cases) EXPECT_EQ(maskedTarget(c.target, kTestPrivateCode), c.logged) << c.target;
}

TEST(BoardCodes, CompareAndMake) {
    const std::string code = kTestPrivateCode;
    EXPECT_TRUE(sameCode(code, code));
    std::string last = code;
    // One copy differs only at its end and the next only at its start, so a comparison that
    // skipped either end would fail here. This relies on the test code having no Z in those two
    // places.
    last.back() = 'Z';
    std::string first = code;
    first.front() = 'Z';
    for (const std::string& other : {last, first, code.substr(0, 43), code + "x", std::string()})
        EXPECT_FALSE(sameCode(other, code)) << other;
    EXPECT_FALSE(sameCode("", ""));  // an unset code matches nothing

    EXPECT_TRUE(isPrivateCode(code));
    EXPECT_FALSE(isPrivateCode(code.substr(1)));
    // Right length, wrong character: taking one off the front and adding "!" keeps it at 44.
    EXPECT_FALSE(isPrivateCode(code.substr(1) + "!"));
    EXPECT_TRUE(isPublicCode("a"));
    EXPECT_FALSE(isPublicCode(""));
    EXPECT_FALSE(isPublicCode(std::string(65, 'a')));
    EXPECT_FALSE(isPublicCode("has space"));

    std::string a = randomCode(kPrivateCodeLength);
    std::string b = randomCode(kPrivateCodeLength);
    EXPECT_TRUE(isPrivateCode(a));
    // Two random codes of this length are practically never equal, so a match would mean a
    // generator that repeats itself.
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace tillmark::board
