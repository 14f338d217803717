#pragma once
// The push-message receiver: from its first frame it writes the registration
// token and the sender of every message it receives to the debug log.
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/services/push_messaging.hpp"

namespace tillmark {

class NotificationManager : public Script {
public:
    void start() override;
    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const PushMessage& message);
    static void describe(ClassBuilder<NotificationManager>&) {}
};

}  // namespace tillmark
