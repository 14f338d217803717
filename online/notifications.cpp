/*
 * Subscribes to push messaging when the script starts and writes each token, and the sender of
 * each message, to the info log.
 */
#include "online/notifications.hpp"

#include "platform/engine/log.hpp"

namespace tillmark {

void NotificationManager::start() {
    PushMessaging* push = PushMessaging::of(Engine::current());
    // Without a push service nothing is registered and the script stays idle.
    if (!push) return;
    // The service hears a handler only while this script lives.
    push->onTokenReceived(this, [this](const std::string& token) { OnTokenReceived(token); });
    push->onMessageReceived(this, [this](const PushMessage& message) { OnMessageReceived(message); });
}

void NotificationManager::OnTokenReceived(const std::string& token) {
    Log::info("Received Registration Token: " + token);
}

void NotificationManager::OnMessageReceived(const PushMessage& message) {
    Log::info("Received a new message from: " + message.from);
}

TILLMARK_REGISTER(NotificationManager);

}  // namespace tillmark
