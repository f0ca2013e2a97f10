/*
 * Turns a run-time C++ type into a dotted class name by demangling it and replacing each "::" with
 * a dot; if demangling fails, the raw name is used.
 */
#include "logging/ILoggerOutputConfig.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace Talvik::FilteredLogger {

std::string DottedTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    // The demangler allocates with malloc, and free accepts the null left by a failure.
    std::free(demangled);
    std::string dotted;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            dotted += '.';
            ++i;
        } else {
            dotted += name[i];
        }
    }
    return dotted;
}

// On a polymorphic object typeid gives the most derived class, so subclasses report their own
// names.
std::string ILoggerOutputConfig::FullTypeName() const { return DottedTypeName(typeid(*this)); }

}  // namespace Talvik::FilteredLogger
