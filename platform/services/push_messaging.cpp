/*
 * Delivers messages that senders drop as JSON files into an inbox folder, and a registration token
 * kept in a file. On each call processInput drops handlers whose owner is gone, gives the token to
 * those that have not heard it and, at intervals, has readInbox pass the waiting file names in
 * sorted order to take. take parses a file, removes it and calls the handlers, while reject moves
 * bad files aside. If a file cannot be got out of the inbox, stopWatching ends the polling.
 * sendPushMessage is the sending half and shares the name rule and format.
 */
#include "platform/services/push_messaging.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/engine/json.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/modules.hpp"

namespace tillmark {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxSenderCharacters = 256;
constexpr std::size_t kTokenBytes = 20;

// In UTF-8 the second and later bytes of a character look like 10xxxxxx. Counting only the other
// bytes counts characters: "é" is C3 A9, two bytes but one character.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Line breaks and tabs fail as control characters, and an empty text fails because at least one
// character is needed.
bool fitsALogLine(std::string_view text, std::size_t maxCharacters) {
    std::size_t characters = 0;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) return false;
        characters += !isContinuation(c);
    }
    return characters >= 1 && characters <= maxCharacters;
}

// Accepts just the form newToken makes, 40 lower-case hex digits; upper-case digits are refused.
bool isToken(std::string_view text) {
    return text.size() == 2 * kTokenBytes && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string newToken() {
    std::random_device random;
    static const char digits[] = "0123456789abcdef";
    std::string token;
    for (std::size_t i = 0; i < kTokenBytes; ++i) {
        // Each byte becomes two digits, high half first: 0xa7 gives "a7", so 20 bytes give 40
        // characters.
        unsigned byte = random() & 0xff;
        token += digits[byte >> 4];
        token += digits[byte & 0xf];
    }
    return token;
}

// The file's text, or false with `error` when it cannot be read or is too long.
bool readBounded(const std::string& path, std::size_t limit, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "it cannot be read";
        return false;
    }
    // Asks for one byte more than allowed, so an overlong file is noticed without reading all of
    // it. With a limit of 41, a file of 50 bytes yields 42 and is refused. gcount gives the true
    // length of a shorter file.
    text.assign(limit + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > limit) {
        error = "it is longer than " + std::to_string(limit) + " bytes";
        return false;
    }
    return true;
}

}  // namespace

std::string pushMessageText(const PushMessage& message) {
    Json data = Json::object();
    for (const auto& [key, value] : message.data) data.set(key, Json(value));
    Json doc = Json::object();
    doc.set("from", Json(message.from));
    // Empty data is left out; parsePushMessage reads a missing "data" as an empty map, so the
    // message comes back equal.
    if (!message.data.empty()) doc.set("data", std::move(data));
    return doc.dump();
}

std::optional<PushMessage> parsePushMessage(std::string_view text, std::string& error) {
    // Checked before parsing, so the parser is not given a text over the limit.
    if (text.size() > kMaxPushMessageBytes) {
        error = "it is longer than " + std::to_string(kMaxPushMessageBytes) + " bytes";
        return std::nullopt;
    }
    JsonError jsonError;
    auto doc = parseJson(text, jsonError);
    if (!doc) {
        error = "line " + std::to_string(jsonError.line) + ": " + jsonError.message;
        return std::nullopt;
    }
    const Json* from = doc->find("from");
    if (!from || !from->isString() || !fitsALogLine(from->asString(), kMaxSenderCharacters)) {
        error = "\"from\" must be 1 to 256 characters without control characters";
        return std::nullopt;
    }
    PushMessage message{from->asString(), {}};
    if (const Json* data = doc->find("data")) {
        if (!data->isObject()) {
            error = "\"data\" must be an object";
            return std::nullopt;
        }
        for (const auto& [key, value] : data->members()) {
            if (!value.isString()) {
                error = "the values of \"data\" must be strings";
                return std::nullopt;
            }
            message.data[key] = value.asString();
        }
    }
    return message;
}

bool isPushMessageFileName(std::string_view name) {
    constexpr std::string_view ending = ".json";
    // The ban on a leading dot also keeps out the ".NAME.part" files that sendPushMessage writes.
    // "/" is not among the allowed characters, so a name cannot point into another folder.
    if (name.size() <= ending.size() || !name.ends_with(ending) || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '_' || c == '-';
    });
}

bool sendPushMessage(const std::string& inbox, const std::string& name, const PushMessage& message,
                     std::string& error) {
    if (!isPushMessageFileName(name)) {
        error = "\"" + name + "\" is not a message file name (letters, digits, '.', '_' and '-', then .json)";
        return false;
    }
    std::error_code ec;
    // The error is not looked at here: if the folder is missing afterwards, opening the file below
    // fails and is reported there.
    fs::create_directories(inbox, ec);
    // Written aside first: the inbox only ever holds whole messages.
    std::string aside = inbox + "/." + name + ".part";
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out << pushMessageText(message);
        // Flushing here brings a write error to light while it can still be returned; the stream's
        // destructor would swallow it. The end of the scope closes the file before the rename.
        if (!out.flush()) {
            error = "cannot write " + aside;
            return false;
        }
    }
    // The rename stays within one folder, and it replaces a waiting message of the same name.
    fs::rename(aside, inbox + "/" + name, ec);
    if (ec) {
        // The text is built before the clean-up, which overwrites ec.
        error = "cannot move the message into " + inbox + ": " + ec.message();
        fs::remove(aside, ec);
        return false;
    }
    return true;
}

PushMessaging::PushMessaging(Engine& engine, std::string dataDir)
    : engine_(engine), dataDir_(std::move(dataDir)), inbox_(dataDir_.empty() ? "" : dataDir_ + "/push/inbox") {}

PushMessaging* PushMessaging::of(const Engine& engine) {
    for (EngineModule* m : engine.modules())
        if (auto* p = dynamic_cast<PushMessaging*>(m)) return p;
    return nullptr;
}

void PushMessaging::onTokenReceived(Handle<Object> owner, std::function<void(const std::string&)> handler) {
    // The handler is not called here but at the next processInput, even when the token is already
    // known.
    tokenHandlers_.push_back({owner, std::move(handler), false});
}

void PushMessaging::onMessageReceived(Handle<Object> owner, std::function<void(const PushMessage&)> handler) {
    messageHandlers_.push_back({owner, std::move(handler)});
    std::error_code ec;
    // There for the senders while the game listens.
    if (watching_ && !inbox_.empty()) fs::create_directories(inbox_, ec);
}

const std::string& PushMessaging::token() {
    // Whichever way the token is found or made, it ends up in token_, so the file is consulted at
    // most once in a run.
    if (!token_.empty()) return token_;
    if (dataDir_.empty()) return token_ = newToken();
    std::string path = dataDir_ + "/push/token";
    std::string kept, error;
    // The limit leaves room for the 40 digits and the line break written below.
    if (readBounded(path, 2 * kTokenBytes + 1, kept, error)) {
        while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r')) kept.pop_back();
        if (isToken(kept)) return token_ = kept;
    }
    // The first run of this install, or a token file that is not one.
    token_ = newToken();
    std::error_code ec;
    fs::create_directories(dataDir_ + "/push", ec);
    std::ofstream out(path, std::ios::trunc);
    out << token_ << '\n';
    // A failed write is only logged: the handlers still get this token, but the next run will not
    // find it.
    if (!out.flush()) Log::error("The push token cannot be kept in " + path + "; this run's token is new");
    return token_;
}

void PushMessaging::processInput() {
    // A handle tests false once its object is gone, so dead subscriptions are dropped before any
    // handler is called.
    std::erase_if(tokenHandlers_, [](const TokenHandler& h) { return !h.owner; });
    std::erase_if(messageHandlers_, [](const MessageHandler& h) { return !h.owner; });
    // By index, each handler copied: a handler may subscribe more.
    for (std::size_t i = 0; i < tokenHandlers_.size(); ++i) {
        if (tokenHandlers_[i].heard) continue;
        // Marked before the call, because a handler that subscribes another may make the vector
        // move its elements. The index stays right since nothing is erased during the loop.
        tokenHandlers_[i].heard = true;
        auto call = tokenHandlers_[i].call;
        call(token());
    }
    // Comes after the token loop, so tokens are handed out even without an inbox. With no message
    // handler the files simply wait in the folder.
    if (messageHandlers_.empty() || !watching_ || inbox_.empty()) return;
    // lastLook_ starts at -0.25, so a first look at time 0 is already due: 0 - (-0.25) is not less
    // than 0.25.
    if (engine_.realtime() - lastLook_ < kPollSeconds) return;
    lastLook_ = engine_.realtime();
    readInbox();
}

void PushMessaging::readInbox() {
    // The names are gathered first because take removes and renames files in the very folder being
    // listed. A folder that does not exist sets ec and gives an empty list.
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(inbox_, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Kept apart from ec so that one file whose type cannot be read is skipped without ending
        // the listing.
        std::error_code typeError;
        if (isPushMessageFileName(name) && it->is_regular_file(typeError)) names.push_back(name);
    }
    // The order is by character, not by number: "10.json" is delivered before "9.json". Senders
    // who care about order need names of equal length.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        if (watching_) take(name);
}

void PushMessaging::take(const std::string& name) {
    std::string path = inbox_ + "/" + name;
    std::string text, error;
    if (!readBounded(path, kMaxPushMessageBytes, text, error)) return reject(name, error);
    auto message = parsePushMessage(text, error);
    if (!message) return reject(name, error);
    std::error_code ec;
    // Removed before the handlers run. If that fails, the message is still delivered this once,
    // and stopWatching prevents a repeat.
    fs::remove(path, ec);
    if (ec) stopWatching(name, ec);
    for (std::size_t i = 0; i < messageHandlers_.size(); ++i) {
        // An earlier handler may have destroyed this owner during the same delivery, so it is
        // checked again. The size is also read afresh each round, so a handler added meanwhile
        // hears this message too.
        if (!messageHandlers_[i].owner) continue;
        auto call = messageHandlers_[i].call;
        call(*message);
    }
}

void PushMessaging::reject(const std::string& name, const std::string& why) {
    Log::error("Push message " + name + " refused: " + why);
    std::string rejected = dataDir_ + "/push/rejected";
    std::error_code ec;
    fs::create_directories(rejected, ec);
    fs::rename(inbox_ + "/" + name, rejected + "/" + name, ec);
    // Deleting is the fallback when the move fails. The call sets ec anew, so the next line stops
    // the watching only if the file could be neither moved nor deleted.
    if (ec) fs::remove(inbox_ + "/" + name, ec);
    if (ec) stopWatching(name, ec);
}

void PushMessaging::stopWatching(const std::string& name, const std::error_code& ec) {
    // It would come again at every look.
    Log::error("Push message " + name + " cannot be taken out of the inbox (" + ec.message() +
               "); no more messages this run");
    watching_ = false;
}

[[maybe_unused]] static const bool pushModule =
    registerModule(50, [](Engine& engine, const RunOptions& options) -> std::unique_ptr<EngineModule> {
        // The module is made even with an empty dataDir; it then serves a token for this run and
        // never polls.
        return std::make_unique<PushMessaging>(engine, options.dataDir);
    });

}  // namespace tillmark
