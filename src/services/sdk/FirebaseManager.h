#pragma once
// The receiver of the analytics application-instance id: the native side answers the request
// made at facade start-up by the message AppInstanceIdReceived to the object "FirebaseManager".
#include <optional>
#include <string>

#include "engine/core/Component.h"

namespace sdk {

class FirebaseManager : public engine::Component {
    MANSION_COMPONENT(FirebaseManager, engine::Component)
public:
    static void Describe(engine::ComponentType& t) { t.Method("AppInstanceIdReceived", &FirebaseManager::AppInstanceIdReceived); }
    void Fields(engine::FieldVisitor& v) override;

    static inline std::optional<std::string> AppInstanceId;
    void AppInstanceIdReceived(const std::string& value) { AppInstanceId = value; }

private:
    std::string shown_;  // the id as scene dumps show it
};

}  // namespace sdk
