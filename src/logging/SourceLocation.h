#pragma once
// The call-site type the logger records. Standard libraries that lack std::source_location
// for the compiler in use (libstdc++ 12 seen by clang 14, which the linter runs on) get a
// stand-in with the one accessor the logger reads; it names the bare function only.
#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>

namespace Talvik::FilteredLogger {
using SourceLocation = std::source_location;
}  // namespace Talvik::FilteredLogger

#else

namespace Talvik::FilteredLogger {
class SourceLocation {
public:
    static constexpr SourceLocation current(const char* function = __builtin_FUNCTION()) noexcept {
        SourceLocation where;
        where.function_ = function;
        return where;
    }
    constexpr const char* function_name() const noexcept { return function_; }

private:
    const char* function_ = "";
};
}  // namespace Talvik::FilteredLogger

#endif
