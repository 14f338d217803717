/*
 * Tests the address rule against a table of cases, then the whole path through Links::open with an
 * opener that records what it is given. The opener is shared by the whole process, so a test that
 * replaces it has to restore it.
 */
#include "platform/services/links.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/log.hpp"

namespace tillmark {
namespace {

TEST(Links, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* url;
        bool web;
    };
    const Case cases[] = {
        {"https://play.example.com/store/apps/details?id=tillmark", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/Privacy", true},  // the scheme in any case
        {"https://", false},                    // no host
        {"https:///etc/passwd", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"market://details?id=tillmark", false},
        {"example.com", false},
        {"https://example.com/a b", false},      // a space would split a command line
        {"https://example.com/\n--flag", false},
        {"", false},
    };
    // The address is added to the message so that a failure tells which row it came from.
    for (const Case& c : cases) EXPECT_EQ(Links::isWebAddress(c.url), c.web) << c.url;
}

TEST(Links, TheOpenerGetsWebPagesAndOtherAddressesAreReported) {
    struct Recorder : LinkOpener {
        std::vector<std::string> opened;
        bool fail = false;
        bool open(const std::string& url, std::string& error) override {
            // Noted before the result is decided, so a failed opening appears in the list too.
            opened.push_back(url);
            if (fail) error = "no browser";
            return !fail;
        }
    } recorder;
    LogCapture log;
    Links::setOpener(&recorder);
    Links::open("https://example.com/privacy");
    // Refused before the opener is reached, which is why the recorder ends up with two addresses
    // out of three.
    Links::open("file:///home");
    recorder.fail = true;
    Links::open("http://example.com");
    // recorder is a local variable, so the global pointer must let go of it before the test
    // returns.
    Links::setOpener(nullptr);
    EXPECT_EQ(recorder.opened, (std::vector<std::string>{"https://example.com/privacy", "http://example.com"}));
    EXPECT_TRUE(log.contains("Opening web page https://example.com/privacy"));
    EXPECT_TRUE(log.contains("Not a web page address, not opened: \"file:///home\""));
    EXPECT_TRUE(log.contains("The web page http://example.com did not open: no browser"));
}

}  // namespace
}  // namespace tillmark
