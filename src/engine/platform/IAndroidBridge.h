#pragma once
// Calls into the Android classes of native plugins, by class name.
//
// Calls are synchronous and made from the main thread. Native components that answer later do
// so by a message to a named scene object (MainThread::SendMessage), delivered on the main
// thread. A call to a class or method that does not exist is a warning and answers empty.
#include <string_view>

#include "engine/platform/NativeValue.h"

namespace engine {

class IAndroidBridge {
public:
    virtual ~IAndroidBridge() = default;
    virtual bool HasClass(std::string_view className) const = 0;
    virtual NativeValue CallStatic(std::string_view className, std::string_view method,
                                   const NativeArgs& args = {}) = 0;
    virtual NativeValue GetStatic(std::string_view className, std::string_view field) = 0;
};

}  // namespace engine
