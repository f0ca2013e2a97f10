#pragma once
// A borrowed callable that produces a message's text, called only for outputs that display
// the message. Like LogArg it lives no longer than the log call.
#include <concepts>
#include <memory>
#include <string>
#include <type_traits>

namespace Talvik::FilteredLogger {

template <class F>
concept MessageBuilderCallable =
    std::invocable<F&> && std::convertible_to<std::invoke_result_t<F&>, std::string>;

class MessageBuilder {
public:
    template <class F>
        requires(MessageBuilderCallable<F> && !std::is_same_v<std::remove_cvref_t<F>, MessageBuilder>)
    MessageBuilder(F&& builder)  // NOLINT(google-explicit-constructor,bugprone-forwarding-reference-overload)
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(builder)))),
          call_([](void* o) -> std::string { return (*static_cast<std::remove_reference_t<F>*>(o))(); }) {}

    std::string operator()() const { return call_(object_); }

private:
    void* object_;
    std::string (*call_)(void*);
};

}  // namespace Talvik::FilteredLogger
