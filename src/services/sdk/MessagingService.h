#pragma once
// Push messaging: the device's push token, which may arrive some time after start (or never,
// offline). TokenReceived is raised with each new token.
#include <memory>
#include <string>

#include "engine/core/Event.h"

namespace Talvik::Native {

class IFirebaseMessagingService {
public:
    virtual ~IFirebaseMessagingService() = default;
    virtual const std::string& PushToken() const = 0;  // empty until a token arrived
    virtual engine::Event<std::string>& TokenReceived() = 0;
};

class FirebaseMessagingService final : public IFirebaseMessagingService {
public:
    const std::string& PushToken() const override { return token_; }
    engine::Event<std::string>& TokenReceived() override { return received_; }

    // A token from the messaging backend; the same token again changes nothing.
    void ReceiveToken(const std::string& token);
    // The simulated backend: `token` arrives after `delay` seconds of real time.
    void DeliverTokenLater(std::string token, double delay);

private:
    std::string token_;
    engine::Event<std::string> received_;
    std::shared_ptr<int> alive_;  // a token on its way checks that the service still exists
};

}  // namespace Talvik::Native

namespace Talvik::Plugins::PushNotifications {

// A push notification as the framework describes one; nothing in the game fills or reads it.
struct Push {
    std::string text;
    std::string additionalData;
    std::string when;
    std::string type;
};

}  // namespace Talvik::Plugins::PushNotifications
