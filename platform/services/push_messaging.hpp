#pragma once
// Push messages on the desktop, where a phone's push service does not exist:
// a local service with the phone's shape. The install has a registration
// token, kept in the data folder (push/token), which every token handler
// hears once. A sender delivers a message by dropping a file into the inbox,
// push/inbox/NAME.json, written under another name and renamed in so that it
// is never read half-written; `sendPushMessage` does exactly that. While a
// message handler listens, the run looks into the inbox four times a second,
// hands each message to every message handler in the order of the file
// names and removes the file; a file that is not a message moves to
// push/rejected with an error line. Handlers hear both at the input step of a
// frame. One per run; find it with `PushMessaging::of(engine)`.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/engine/engine.hpp"

namespace tillmark {

struct PushMessage {
    std::string from;                         // the sender: its id, or "/topics/NAME"
    std::map<std::string, std::string> data;  // the message's own keys and values

    bool operator==(const PushMessage&) const = default;
};

// A message file: {"from": "...", "data": {"key": "value", ...}}, "data"
// optional, other members ignored. The sender is 1 to 256 characters without
// control characters, so that it can stand in a log line.
inline constexpr std::size_t kMaxPushMessageBytes = 16 * 1024;
std::string pushMessageText(const PushMessage& message);
std::optional<PushMessage> parsePushMessage(std::string_view text, std::string& error);

// Inbox file names: letters, digits, ".", "_" and "-", ending in ".json".
bool isPushMessageFileName(std::string_view name);

// The sender's side: drops the message into `inbox` (made when missing) as
// NAME.json. False, with `error`, when the name is not one or the file cannot
// be written.
bool sendPushMessage(const std::string& inbox, const std::string& name, const PushMessage& message,
                     std::string& error);

class PushMessaging : public EngineModule {
public:
    static constexpr double kPollSeconds = 0.25;  // of the run's real time

    // `dataDir` empty: a token for this run only and no inbox.
    PushMessaging(Engine& engine, std::string dataDir);
    static PushMessaging* of(const Engine& engine);

    // A handler is heard for as long as its owner lives.
    void onTokenReceived(Handle<Object> owner, std::function<void(const std::string& token)> handler);
    void onMessageReceived(Handle<Object> owner, std::function<void(const PushMessage& message)> handler);

    // DATA/push/inbox; "" in a run without a data folder.
    const std::string& inbox() const { return inbox_; }

    void processInput() override;

private:
    struct TokenHandler {
        Handle<Object> owner;
        std::function<void(const std::string&)> call;
        bool heard = false;
    };
    struct MessageHandler {
        Handle<Object> owner;
        std::function<void(const PushMessage&)> call;
    };
    const std::string& token();
    void readInbox();
    void take(const std::string& name);
    void reject(const std::string& name, const std::string& why);
    void stopWatching(const std::string& name, const std::error_code& error);

    Engine& engine_;
    std::string dataDir_;
    std::string inbox_;
    std::string token_;
    std::vector<TokenHandler> tokenHandlers_;
    std::vector<MessageHandler> messageHandlers_;
    double lastLook_ = -kPollSeconds;
    bool watching_ = true;  // false once a file could not be taken out
};

}  // namespace tillmark
