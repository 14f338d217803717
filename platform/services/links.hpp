#pragma once
// Opening web pages in the system's browser. Only http and https addresses
// are opened: anything else is refused with an error line, so scene data can
// never start another program. Headless runs keep the null opener, which
// only logs and counts the request.
#include <string>

namespace tillmark {

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // False with `error` when the page could not be handed to a browser.
    virtual bool open(const std::string& url, std::string& error) = 0;
};

namespace Links {
// An absolute http or https address without spaces or control characters.
bool isWebAddress(const std::string& url);
void open(const std::string& url);
void setOpener(LinkOpener* opener);  // nullptr restores the null opener
}  // namespace Links

}  // namespace tillmark
