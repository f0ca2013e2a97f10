#pragma once
// How a simulated plugin answers: a message to a named scene object after `delay` seconds of
// real time. With no delay the message goes out at once and arrives at the next frame start,
// as a native callback would; never inside the call that asked.
#include <string>

#include "engine/platform/MainThread.h"

namespace engine::native {

inline void AnswerLater(double delay, std::string object, std::string method, std::string argument) {
    if (delay <= 0) {
        MainThread::SendMessage(std::move(object), std::move(method), std::move(argument));
        return;
    }
    MainThread::PostDelayed(delay, [o = std::move(object), m = std::move(method), a = std::move(argument)]() mutable {
        MainThread::SendMessage(std::move(o), std::move(m), std::move(a));
    });
}

}  // namespace engine::native
