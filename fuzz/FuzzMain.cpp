// The libFuzzer entry points of one target, chosen at build time (MANSION_FUZZ_TARGET).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzHarness.h"

namespace {

const fuzz::Target& TheTarget() {
    static const fuzz::Target* target = [] {
        const fuzz::Target* t = fuzz::FindTarget(MANSION_FUZZ_TARGET);
        if (t == nullptr) {
            std::fprintf(stderr, "fuzz: no target '%s' in this build\n", MANSION_FUZZ_TARGET);
            std::abort();
        }
        return t;
    }();
    return *target;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)TheTarget();  // a binary built for an unknown target stops before fuzzing
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string problem;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (!TheTarget().check(input, problem)) {
        std::fprintf(stderr, "fuzz: %s: %s\n", MANSION_FUZZ_TARGET, problem.c_str());
        std::abort();
    }
    return 0;
}
