/*
 * Exercises the JSON value type and its parser from both directions: text goes through parseJson
 * into a Json tree and back out through dump, and trees built in code are dumped and compared.
 * Tables drive the broad cases: one pairs accepted input with its compact output, another pairs
 * rejected input with the line, column and a piece of the message. Later tests pin the container
 * accessors, source lines, nesting and size limits, file reading and large documents. Tests share
 * no state except the parseOk helper, so they can run in any order; only the file test touches the
 * disk, in a directory of its own.
 */
#include "platform/engine/json.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace tillmark {
namespace {

// Parses text that the test expects to be valid. A failure is recorded with the input and error
// position but does not stop the caller, which then receives a null Json.
Json parseOk(std::string_view text) {
    JsonError error;
    auto result = parseJson(text, error);
    EXPECT_TRUE(result.has_value()) << "input: " << text << "\nerror: " << error.message << " at "
                                    << error.line << ":" << error.column;
    return result ? std::move(*result) : Json();
}

// The input and its expected compact form. The second must itself be a fixed point: parsing and
// dumping it again has to give the same text.
struct RoundTrip {
    std::string_view input;
    std::string_view dumped;
};

TEST(Json, ValidDocumentsDumpCompactly) {
    // Spelling is normalized while the value is kept: -12.25e2 prints as -1225, an escaped slash
    // loses its backslash, and a leading byte order mark is dropped. Underflow is accepted and
    // keeps its sign, so -1e-400 becomes -0, whereas overflow such as 1e400 is an error in the
    // invalid table.
    const RoundTrip cases[] = {
        {"null", "null"},
        {" true ", "true"},
        {"false", "false"},
        {"0", "0"},
        {"-0", "-0"},
        {"42", "42"},
        {"1.0", "1"},
        {"1.5", "1.5"},
        {"-12.25e2", "-1225"},
        {"1E3", "1000"},
        {"2e+2", "200"},
        {"25e-1", "2.5"},
        {"0.1", "0.1"},
        {"123456789012", "123456789012"},
        {"1.7976931348623157e308", "1.7976931348623157e+308"},
        {"1e-400", "0"},
        {"-1e-400", "-0"},
        {R"("")", R"("")"},
        {R"("a\"b\\c\/d")", R"("a\"b\\c/d")"},
        {R"("\b\f\n\r\t")", R"("\b\f\n\r\t")"},
        {R"("\u0001\u001f")", R"("\u0001\u001F")"},
        {R"("\u0041\u00e9\u20AC")", "\"A\xC3\xA9\xE2\x82\xAC\""},
        {"\"\xC3\xA9t\xC3\xA9 \xF0\x9F\x9A\x9C\"", "\"\xC3\xA9t\xC3\xA9 \xF0\x9F\x9A\x9C\""},
        {"[]", "[]"},
        {"[ ]", "[]"},
        {"{}", "{}"},
        {" \t\r\n{ \"a\" : [ 1 , 2 ] }\r\n", R"({"a":[1,2]})"},
        {R"([1,[2,[3,[]]],{"x":{"y":null}}])", R"([1,[2,[3,[]]],{"x":{"y":null}}])"},
        {R"({"b":1,"a":2,"c":3})", R"({"b":1,"a":2,"c":3})"},
        {R"({"a\nb":"\"quoted\""})", R"({"a\nb":"\"quoted\""})"},
        {"\xEF\xBB\xBF[1]", "[1]"},
    };
    for (const auto& c : cases) {
        const Json parsed = parseOk(c.input);
        EXPECT_EQ(parsed.dump(), c.dumped) << "input: " << c.input;
        // What we write must read back to the same thing.
        EXPECT_EQ(parseOk(parsed.dump()).dump(), c.dumped) << "input: " << c.input;
    }
}

TEST(Json, NumbersKeepTheirValue) {
    EXPECT_DOUBLE_EQ(parseOk("-12.25e2").asNumber(), -1225.0);
    EXPECT_DOUBLE_EQ(parseOk("0.1").asNumber(), 0.1);
    // Negative zero compares equal to zero, so only the sign bit can show that the minus survived.
    EXPECT_TRUE(std::signbit(parseOk("-0").asNumber()));
    // Shortest round-trip output must not lose precision.
    const double awkward = 0.1 + 0.2;
    // The sum is 0.30000000000000004, not 0.3. Exact equality is used because EXPECT_DOUBLE_EQ
    // allows a few units of rounding and would hide a lost last digit.
    EXPECT_EQ(parseOk(Json(awkward).dump()).asNumber(), awkward);
    // The smallest positive double; it must survive as itself and not be flushed to zero on the
    // way out or back in.
    EXPECT_EQ(parseOk(Json(5e-324).dump()).asNumber(), 5e-324);
}

// A rejected input with the expected position. The fragment needs only to occur somewhere in the
// message, so wording around it can change without breaking the test.
struct Invalid {
    std::string_view input;
    int line;
    int column;
    std::string_view fragment;
};

TEST(Json, InvalidDocumentsReportWhereAndWhy) {
    // The column marks the token to fix, not where the parser gave up. In [1,2,] it is the comma
    // at column 5, not the bracket at 6; an unterminated string points at its opening quote, and a
    // bad escape at its backslash. A missing digit is reported where the digit should be, so "1."
    // gives column 3.
    const Invalid cases[] = {
        {"", 1, 1, "end of input"},
        {"  \n   ", 2, 4, "end of input"},
        {"[1,2,]", 1, 5, "trailing comma"},
        {"{\"a\":1,\n}", 1, 7, "trailing comma"},
        {R"({"a":1 "b":2})", 1, 8, "expected ',' or '}'"},
        {"[1 2]", 1, 4, "expected ',' or ']'"},
        {"[1,2", 1, 5, "end of input"},
        {R"({"a" 1})", 1, 6, "expected ':'"},
        {"{1:2}", 1, 2, "expected a string key"},
        {"{\"a\":}", 1, 6, "expected a value"},
        {"01", 1, 1, "leading zero"},
        {"[-007]", 1, 2, "leading zero"},
        {"-", 1, 2, "after '-'"},
        {"1.", 1, 3, "after '.'"},
        {"1.e5", 1, 3, "after '.'"},
        {"1e", 1, 3, "exponent"},
        {"1e+", 1, 4, "exponent"},
        {".5", 1, 1, "'.'"},
        {"+1", 1, 1, "'+'"},
        {"NaN", 1, 1, "'N'"},
        {"[Infinity]", 1, 2, "'I'"},
        {"1e400", 1, 1, "out of range"},
        {"[-1e400]", 1, 2, "out of range"},
        {"\"abc", 1, 1, "unterminated string"},
        {"{\n  \"name\": \"tractor\n}", 2, 11, "unterminated string"},
        {"\"a\tb\"", 1, 3, "control character"},
        {"\"a\\", 1, 1, "unterminated string"},
        {R"("\x")", 1, 2, "invalid escape"},
        {R"("\u12G4")", 1, 2, "\\u escape"},
        {R"("\u12")", 1, 2, "\\u escape"},
        {R"("\uD800")", 1, 2, "lone surrogate"},
        {R"("\uDC00")", 1, 2, "lone surrogate"},
        {R"("ab\uD83D\u0041")", 1, 4, "lone surrogate"},
        {R"("\uD83D\n")", 1, 2, "lone surrogate"},
        {R"("\uD83D\uZZZZ")", 1, 8, "\\u escape"},
        {"\"\xC3\"", 1, 2, "invalid UTF-8"},
        {"\"\xC0\xAF\"", 1, 2, "invalid UTF-8"},
        {"\"\xED\xA0\x80\"", 1, 2, "invalid UTF-8"},
        {"\"\xF4\x90\x80\x80\"", 1, 2, "invalid UTF-8"},
        {"\xC3\xA9", 1, 1, "byte 0xC3"},
        {"{\"a\":1,\n \"a\":2}", 2, 2, "duplicate key \"a\""},
        {"{\"a\":{\"b\":1,\"b\":2}}", 1, 13, "duplicate key \"b\""},
        {"[1] x", 1, 5, "trailing characters"},
        {"{}{}", 1, 3, "trailing characters"},
        {"nulls", 1, 5, "trailing characters"},
        {"tru", 1, 1, "invalid literal"},
        {"[fals]", 1, 2, "invalid literal"},
        // Columns count characters, not bytes, so they match what an editor shows.
        {"[\"\xC3\xA9\xC3\xA9\",]", 1, 6, "trailing comma"},
        {"\xEF\xBB\xBF[1,]", 1, 3, "trailing comma"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a message left by the previous input cannot satisfy the checks.
        JsonError error;
        const auto result = parseJson(c.input, error);
        EXPECT_FALSE(result.has_value()) << "input: " << c.input;
        EXPECT_EQ(error.line, c.line) << "input: " << c.input << "\nmessage: " << error.message;
        EXPECT_EQ(error.column, c.column) << "input: " << c.input << "\nmessage: " << error.message;
        EXPECT_NE(error.message.find(c.fragment), std::string::npos)
            << "input: " << c.input << "\nmessage: " << error.message << "\nwanted: " << c.fragment;
    }
}

// Covers the edges of the UTF-8 lengths: U+0800 is the first three-byte character, U+FFFF the
// last, and U+10000 and U+10FFFF bound the surrogate pair range. For a pair, D83D DE9C gives
// 0x10000 + 0x3D * 0x400 + 0x29C = U+1F69C, four bytes.
TEST(Json, UnicodeEscapesDecodeToUtf8) {
    EXPECT_EQ(parseOk(R"("\u0041")").asString(), "A");
    EXPECT_EQ(parseOk(R"("\u00e9")").asString(), "\xC3\xA9");
    EXPECT_EQ(parseOk(R"("\u0800")").asString(), "\xE0\xA0\x80");
    EXPECT_EQ(parseOk(R"("\uFFFF")").asString(), "\xEF\xBF\xBF");
    EXPECT_EQ(parseOk(R"("\uD83D\uDE9C")").asString(), "\xF0\x9F\x9A\x9C");
    EXPECT_EQ(parseOk(R"("\udbff\udfff")").asString(), "\xF4\x8F\xBF\xBF");
    EXPECT_EQ(parseOk(R"("\uD800\uDC00")").asString(), "\xF0\x90\x80\x80");

    const Json nul = parseOk(R"("a\u0000b")");
    // The explicit length is needed because building a std::string from a plain literal stops at
    // the first zero byte.
    EXPECT_EQ(nul.asString(), std::string("a\0b", 3));
    EXPECT_EQ(nul.dump(), R"("a\u0000b")");
}

TEST(Json, ObjectsKeepFileOrder) {
    const Json doc = parseOk(R"({"zeta": 1, "alpha": 2, "mid": 3, "beta": 4})");
    ASSERT_TRUE(doc.isObject());
    ASSERT_EQ(doc.size(), 4u);
    const char* expected[] = {"zeta", "alpha", "mid", "beta"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(doc.members()[i].first, expected[i]);
        EXPECT_EQ(doc.members()[i].second.asNumber(), static_cast<double>(i + 1));
    }
    ASSERT_NE(doc.find("mid"), nullptr);
    EXPECT_EQ(doc.find("mid")->asNumber(), 3);
    EXPECT_EQ(doc.find("missing"), nullptr);
    // The value of "zeta" is a number, so this checks that a lookup on a non-object gives nullptr
    // and can be chained after a successful find.
    EXPECT_EQ(doc.find("zeta")->find("x"), nullptr);
}

TEST(Json, SetReplacesInPlaceOrAppends) {
    Json obj = Json::object();
    obj.set("speed", 10);
    obj.set("name", "baler");
    // Replacing keeps the member's position: "speed" stays ahead of "name" and only its value
    // changes from 10 to 12.5.
    obj.set("speed", 12.5);
    obj.set("wheels", Json::array());
    EXPECT_EQ(obj.dump(), R"({"speed":12.5,"name":"baler","wheels":[]})");
}

TEST(Json, BuiltInCode) {
    Json tags = Json::array();
    tags.push("red");
    tags.push(std::string("tab\there"));
    tags.push(true);
    tags.push(Json());
    // The int constructor matters here: with only bool and double to choose from, converting an
    // int would be ambiguous.
    tags.push(-3);
    Json prefab = Json::object();
    prefab.set("tags", tags);
    prefab.set("mass", 1250.75);

    EXPECT_EQ(prefab.dump(), R"({"tags":["red","tab\there",true,null,-3],"mass":1250.75})");
    EXPECT_EQ(prefab.line(), 0);
    ASSERT_EQ(prefab.find("tags")->size(), 5u);
    // A string literal must become a string, not a bool.
    EXPECT_TRUE((*prefab.find("tags"))[0].isString());
    EXPECT_TRUE((*prefab.find("tags"))[4].isNumber());
    EXPECT_EQ(Json(7).asNumber(), 7.0);
}

TEST(Json, DumpIsAlwaysValidJson) {
    Json odd = Json::array();
    odd.push(std::numeric_limits<double>::quiet_NaN());
    odd.push(std::numeric_limits<double>::infinity());
    // The byte FF can never occur in UTF-8, while the next string ends in the middle of a
    // three-byte sequence. Replacement is per byte there, so the two leftover bytes become two
    // U+FFFD characters.
    odd.push(std::string("bad \xFF byte"));
    odd.push(std::string("cut \xE2\x82"));
    const std::string text = odd.dump();
    EXPECT_EQ(text, "[null,null,\"bad \xEF\xBF\xBD byte\",\"cut \xEF\xBF\xBD\xEF\xBF\xBD\"]");
    parseOk(text);
}

TEST(Json, NonContainersHaveNoElements) {
    for (const Json& v : {Json(), Json(true), Json(1), Json("s")}) {
        EXPECT_EQ(v.size(), 0u);
        EXPECT_TRUE(v.items().empty());
        EXPECT_TRUE(v.members().empty());
        EXPECT_EQ(v.find("s"), nullptr);
    }
    // Arrays and objects do not stand in for each other: items() ignores object members and
    // members() ignores array elements, even though size() counts both.
    EXPECT_TRUE(parseOk("{}").items().empty());
    EXPECT_TRUE(parseOk("[1]").members().empty());
}

TEST(Json, ValuesRecordTheirStartLine) {
    const Json doc = parseOk(
        "\n"
        "{\n"
        "  \"name\": \"barn\",\n"
        "  \"pos\": [\n"
        "    1,\n"
        "\n"
        "    2\n"
        "  ],\n"
        "  \"tags\":\r\n"
        "    {\"a\": true}\n"
        "}\n");
    EXPECT_EQ(doc.line(), 2);
    EXPECT_EQ(doc.find("name")->line(), 3);
    const Json& pos = *doc.find("pos");
    EXPECT_EQ(pos.line(), 4);
    EXPECT_EQ(pos[0].line(), 5);
    EXPECT_EQ(pos[1].line(), 7);
    EXPECT_EQ(doc.find("tags")->line(), 10);
    EXPECT_EQ(doc.find("tags")->find("a")->line(), 10);
}

TEST(Json, NestingLimit) {
    // Wraps a 0 in the given number of containers. The number inside adds no level, so depth 256
    // is the deepest accepted text and 257 the shallowest refused.
    const auto nested = [](int depth, std::string_view open, std::string_view close) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += open;
        s += "0";
        for (int i = 0; i < depth; ++i) s += close;
        return s;
    };
    const Json deepest = parseOk(nested(256, "[", "]"));
    EXPECT_TRUE(deepest.isArray());
    parseOk(nested(256, "{\"k\":", "}"));

    // The last text is a million unclosed brackets. It must be refused for its depth at the 257th,
    // before the parser recurses further or reaches the end of input.
    for (const std::string& text :
         {nested(257, "[", "]"), nested(257, "{\"k\":", "}"), std::string(1'000'000, '[')}) {
        JsonError error;
        EXPECT_FALSE(parseJson(text, error).has_value());
        EXPECT_NE(error.message.find("nesting deeper than 256"), std::string::npos) << error.message;
        EXPECT_EQ(error.line, 1);
    }
    JsonError error;
    EXPECT_FALSE(parseJson(nested(257, "[", "]"), error));
    // Each level is one character wide, so the error sits on the first bracket past the limit.
    EXPECT_EQ(error.column, 257);
}

TEST(Json, SizeLimit) {
    // "[0]" takes three bytes and the spaces fill the rest, making exactly kMaxJsonBytes, 4194304.
    // Trailing spaces are legal, so the one added below can fail only because of the size.
    const std::string atLimit = "[0]" + std::string(kMaxJsonBytes - 3, ' ');
    EXPECT_TRUE(parseOk(atLimit).isArray());
    JsonError error;
    EXPECT_FALSE(parseJson(atLimit + " ", error));
    EXPECT_EQ(error.message, "document larger than 4 MiB");
    EXPECT_EQ(error.line, 1);
    EXPECT_EQ(error.column, 1);
}

TEST(Json, ReadsFilesUpToTheSizeLimit) {
    namespace fs = std::filesystem;
    // The process id keeps test runs that happen at the same time from sharing or deleting each
    // other's files.
    const fs::path dir = fs::temp_directory_path() / ("tillmark_json_" + std::to_string(::getpid()));
    fs::create_directories(dir / "folder");
    const auto write = [&](const char* name, const std::string& text) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed out. Binary mode keeps line ends and sizes exactly as
        // written.
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    };
    struct Case {
        const char* what;
        std::string path;
        int line;  // of the error; -1: the file parses
        const char* message;
    };
    const Case cases[] = {
        {"a document", write("ok.json", "{\"a\": [1, 2]}"), -1, ""},
        {"malformed", write("bad.json", "{\n  \"a\": }"), 2, "expected a value"},
        {"over the limit", write("big.json", "[" + std::string(kMaxJsonBytes, ' ') + "]"), 1, "larger than 4 MiB"},
        {"missing", (dir / "none.json").string(), 0, "cannot be read"},
        {"a folder", (dir / "folder").string(), 0, "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JsonError error;
        const std::optional<Json> doc = readJsonFile(c.path, error);
        EXPECT_EQ(doc.has_value(), c.line < 0);
        if (c.line >= 0) {
            EXPECT_EQ(error.line, c.line);
            EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
        }
    }
    // The loop uses only EXPECT checks, which do not return early, so a failed case still reaches
    // this cleanup.
    fs::remove_all(dir);
}

TEST(Json, DuplicateKeysFoundInLargeObjects) {
    std::string text = "{";
    for (int i = 0; i < 200; ++i) text += "\"key" + std::to_string(i) + "\":" + std::to_string(i) + ",\n";
    text += "\"key3\":0}";
    JsonError error;
    EXPECT_FALSE(parseJson(text, error));
    EXPECT_NE(error.message.find("duplicate key \"key3\""), std::string::npos) << error.message;
    EXPECT_EQ(error.line, 201);
    EXPECT_EQ(error.column, 1);
}

// A scene-sized document keeps its lines and every member (bench/json_bench
// times parsing).
TEST(Json, LargeScene) {
    std::string text = "{\"entities\":[";
    for (int i = 0; i < 6000; ++i) {
        if (i) text += ",\n";
        text += "{\"id\":" + std::to_string(i) +
                ",\"prefab\":\"prefabs/tractor_" + std::to_string(i % 17) +
                ".json\",\"position\":[" + std::to_string(i * 0.5) + ",0.25,-" + std::to_string(i) +
                "],\"rotation\":[0,0.7071,0,0.7071],\"tags\":[\"vehicle\",\"farm\"],\"visible\":true,"
                "\"label\":\"\\u00c9table \\\"nord\\\"\"}";
    }
    text += "],\"lookup\":{";
    for (int i = 0; i < 30000; ++i) {
        if (i) text += ",";
        text += "\"n" + std::to_string(i) + "\":" + std::to_string(i);
    }
    text += "}}";
    // Guards the test's purpose: if the generated text shrank, the checks below could pass without
    // covering a large document. It must also stay within kMaxJsonBytes, or parsing would be
    // refused.
    ASSERT_GT(text.size(), 1'000'000u);

    const Json doc = parseOk(text);

    // ASSERT rather than EXPECT, because the following lines index element 5999 and must not run
    // on a shorter array.
    ASSERT_EQ(doc.find("entities")->size(), 6000u);
    EXPECT_EQ(doc.find("entities")->items()[5999].find("id")->asNumber(), 5999);
    EXPECT_EQ(doc.find("entities")->items()[5999].line(), 6000);
    EXPECT_EQ(doc.find("lookup")->members()[29999].first, "n29999");
}

}  // namespace
}  // namespace tillmark
