/*
 * Builds the native class whose static method turns each call from the bridge into a
 * DataProcessingDeclaration and appends it to the list kept by the settings object.
 */
#include "engine/adnet/SimulatedSocialAdSettings.h"

#include <stdexcept>

#include "engine/platform/SimulatedAndroidBridge.h"

namespace engine {

std::shared_ptr<NativeClass> SimulatedSocialAdSettings::MakeClass(
    const std::shared_ptr<SimulatedSocialAdSettings>& self) {
    auto c = std::make_shared<NativeClass>(kSocialAdSettingsClass);
    // A weak pointer, so the class does not keep the settings alive; a call after they are gone
    // returns an empty value.
    std::weak_ptr<SimulatedSocialAdSettings> weak = self;
    c->Static("setDataProcessingOptions", {NativeType::Bundle, NativeType::Int, NativeType::Int},
              [weak](const NativeCall& call) -> NativeValue {
                  auto s = weak.lock();
                  if (!s) return {};
                  if (s->failNext_) {
                      // Cleared before the throw, so one call fails, recording nothing, and the
                      // next works.
                      s->failNext_ = false;
                      throw std::runtime_error("setDataProcessingOptions: the ad network is not available");
                  }
                  DataProcessingDeclaration d;
                  // Values that are not strings are skipped.
                  for (const auto& [key, value] : call.Bundle(0).entries())
                      if (const auto* text = std::get_if<std::string>(&value)) d.options.push_back(*text);
                  d.country = call.Int(1);
                  d.state = call.Int(2);
                  s->declarations_.push_back(std::move(d));
                  return {};
              });
    return c;
}

}  // namespace engine
