#include "services/sdk/MessagingService.h"

#include <memory>

#include "services/framework/MainThreadDispatcher.h"

namespace Talvik::Native {

void FirebaseMessagingService::ReceiveToken(const std::string& token) {
    if (token.empty() || token == token_) return;
    token_ = token;
    received_.Invoke(token_);
}

void FirebaseMessagingService::DeliverTokenLater(std::string token, double delay) {
    // The service may be replaced before the token arrives; the token then goes nowhere.
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> weak = alive;
    alive_ = alive;
    Talvik::Threading::MainThreadDispatcher::PostDelayed(delay, [this, weak, token = std::move(token)] {
        if (weak.lock()) ReceiveToken(token);
    });
}

}  // namespace Talvik::Native
