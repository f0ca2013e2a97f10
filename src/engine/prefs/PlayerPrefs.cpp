/*
 * Holds the process-wide store pointer behind PlayerPrefs and picks the fallback while it is null.
 */
#include "engine/prefs/PlayerPrefs.h"

#include "engine/prefs/MemoryPreferenceStore.h"

namespace engine {
namespace {

IPreferenceStore*& Current() {
    static IPreferenceStore* current = nullptr;
    return current;
}

// Built on first use; values written here are not carried over to a store set later.
MemoryPreferenceStore& Fallback() {
    static MemoryPreferenceStore fallback;
    return fallback;
}

}  // namespace

void PlayerPrefs::SetStore(IPreferenceStore* store) {
    Current() = store;
}

IPreferenceStore& PlayerPrefs::Store() {
    IPreferenceStore* current = Current();
    return current != nullptr ? *current : Fallback();
}

}  // namespace engine
