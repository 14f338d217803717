/*
 * Tests that links and clipboard text belong to one run, and that a shell receives only web
 * addresses while every request is recorded. The second test works on a SystemServices built
 * without a host, with a fake shell in the desktop's place.
 */
#include "platform/services/system_services.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/log.hpp"
#include "platform/host/game_host.hpp"

namespace tillmark {
namespace {

// The service owns its shell through a unique_ptr, so the calls are noted in vectors that the test
// keeps and can read directly.
struct FakeShell : SystemShell {
    std::vector<std::string>* opened;
    std::vector<std::string>* copied;
    FakeShell(std::vector<std::string>& o, std::vector<std::string>& c) : opened(&o), copied(&c) {}
    void openUrl(const std::string& url) override { opened->push_back(url); }
    void setClipboardText(const std::string& text) override { copied->push_back(text); }
};

TEST(SystemServices, EveryRunHasItsOwnReachedThroughItsEngine) {
    {
        GameHost first({"", "", 0, {}});
        SystemServices& s = SystemServices::of(first.engine());
        s.openLink("https://example.org/");
        s.setClipboard("copied");
        EXPECT_EQ(SystemServices::of(first.engine()).linksOpened(), 1);
    }
    // One engine at a time: the next run starts with nothing asked for.
    GameHost second({"", "", 0, {}});
    const SystemServices& t = SystemServices::of(second.engine());
    EXPECT_EQ(t.lastLink(), "");
    EXPECT_EQ(t.linksOpened(), 0);
    EXPECT_EQ(t.clipboard(), "");
}

TEST(SystemServices, EveryAddressIsRecordedButOnlyWebOnesReachTheBrowser) {
    struct Case {
        const char* url;
        bool toBrowser;
    };
    const Case cases[] = {
        {"https://example.org/app?id=1", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"market://details?id=com.example", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},                    // no host
        {"https:///etc/passwd", false},
        {" https://example.org", false},
        {"https://example.com/a b", false},      // a space would split a command line
        {"https://example.com/\n--flag", false},
        {"", false},
    };
    SystemServices s;
    std::vector<std::string> opened, copied;
    s.setShell(std::make_unique<FakeShell>(opened, copied));
    LogCapture log;
    int n = 0;
    for (const Case& c : cases) {
        opened.clear();
        s.openLink(c.url);
        // The record is checked for refused addresses too, since openLink stores and counts before
        // it judges.
        EXPECT_EQ(s.lastLink(), c.url);
        EXPECT_EQ(s.linksOpened(), ++n);
        EXPECT_EQ(opened, c.toBrowser ? std::vector<std::string>{c.url} : std::vector<std::string>{}) << c.url;
        // One capture spans all cases, so the quoted address ties the line to its own case.
        EXPECT_EQ(log.contains("Not opening \"" + std::string(c.url) + "\""), !c.toBrowser) << c.url;
    }
    s.setClipboard("Tillmark\n\nhttps://example.org");
    EXPECT_EQ(s.clipboard(), "Tillmark\n\nhttps://example.org");
    EXPECT_EQ(copied, std::vector<std::string>{"Tillmark\n\nhttps://example.org"});
}

}  // namespace
}  // namespace tillmark
