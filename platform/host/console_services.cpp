// Console commands for the run's web requests, score board and push messages:
//   web wait       advance frames until every web request has its answer
//   board stop     stop the score board the game runs itself
//   push "FROM"    a sender drops a message from FROM into the run's inbox
#include <chrono>
#include <thread>

#include "platform/host/console.hpp"
#include "platform/host/console_extensions.hpp"
#include "platform/net/net_module.hpp"
#include "platform/services/push_messaging.hpp"

namespace tillmark {

namespace {

using Result = std::optional<std::string>;

constexpr std::chrono::seconds kAnswerWait{20};

Result webCommand(Console& c, const Console::Args& a) {
    if (a.size() != 2 || a[1] != "wait") return "usage: web wait";
    NetModule* net = c.host().module<NetModule>();
    if (!net) return "this run has no web requests";
    // Answers come on the network's time, so frames go by until they are in.
    auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
    while (net->unanswered() > 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return "web requests still unanswered after " + std::to_string(kAnswerWait.count()) + " s";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        c.advanceFrames(1);
    }
    return std::nullopt;
}

Result boardCommand(Console& c, const Console::Args& a) {
    if (a.size() != 2 || a[1] != "stop") return "usage: board stop";
    NetModule* net = c.host().module<NetModule>();
    if (!net) return "this run has no score board";
    net->stopLocalBoard();
    return std::nullopt;
}

[[maybe_unused]] const bool registered = registerConsoleExtension([](Console& console) {
    console.addCommand("web", webCommand);
    console.addCommand("board", boardCommand);
    console.addCommand("push", [sent = 0](Console& c, const Console::Args& a) mutable -> Result {
        auto from = a.size() == 2 ? Console::parseValue(a[1]) : std::nullopt;
        if (!from || from->kind != Value::Kind::String) return "usage: push \"FROM\"";
        PushMessaging* push = PushMessaging::of(c.host().engine());
        if (!push || push->inbox().empty()) return "push needs a run with a data folder";
        std::string error;
        if (!sendPushMessage(push->inbox(), "console-" + std::to_string(++sent) + ".json", {from->s, {}}, error))
            return error;
        return std::nullopt;
    });
});

}  // namespace

}  // namespace tillmark
