/*
 * Keeps the table that turns output names into OutputType objects. The table stores pointers,
 * starts with the two built-in types and is reached through TheRegistry, with its mutex held for
 * both registration and lookup. FindOutputType translates an earlier name first and then compares
 * full names exactly, including case.
 */
#include "logging/OutputType.h"

#include <mutex>
#include <vector>

#include "logging/ConsoleOutput.h"
#include "logging/OstraOutput.h"

namespace Talvik::FilteredLogger {
namespace {

// Names the output classes had before the framework's outputs moved under Talvik.
struct EarlierName {
    std::string_view earlier;
    std::string_view current;
};
constexpr EarlierName kEarlierNames[] = {
    {"FilteredLogger.Output.OstraOutput", Output::OstraOutput::kFullName},
    {"FilteredLogger.Output.ConsoleOutput", Output::ConsoleOutput::kFullName},
};

struct Registry {
    std::mutex mutex;
    std::vector<const OutputType*> types{&OstraOutputType(), &ConsoleOutputType()};
};

Registry& TheRegistry() {
    // Built on the first call, so a registration made during static initialization of another
    // source file finds it ready.
    static Registry registry;
    return registry;
}

}  // namespace

const OutputType& OstraOutputType() {
    static const OutputType type{Output::OstraOutput::kFullName,
                                 [] { return std::make_shared<Output::OstraOutput>(); }};
    return type;
}

const OutputType& ConsoleOutputType() {
    static const OutputType type{Output::ConsoleOutput::kFullName,
                                 [] { return std::make_shared<Output::ConsoleOutput>(); }};
    return type;
}

bool RegisterOutputType(const OutputType& type) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    for (const OutputType* known : r.types)
        if (known->fullName == type.fullName) return known == &type;
    r.types.push_back(&type);
    return true;
}

const OutputType* FindOutputType(std::string_view name) {
    for (const EarlierName& e : kEarlierNames)
        if (e.earlier == name) name = e.current;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    for (const OutputType* known : r.types)
        if (known->fullName == name) return known;
    return nullptr;
}

}  // namespace Talvik::FilteredLogger
