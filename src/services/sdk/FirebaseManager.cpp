/*
 * Reports the received application-instance id as component state, "(none)" until it arrives.
 */
#include "services/sdk/FirebaseManager.h"

namespace sdk {

void FirebaseManager::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    shown_ = AppInstanceId.value_or("(none)");
    engine::State(v, "AppInstanceId", shown_);
}

}  // namespace sdk
