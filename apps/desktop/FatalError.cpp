#include "FatalError.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cctype>
#include <iostream>

namespace desktop {
namespace {

// ALSA's error handler type: file, line, function, error number, printf format and arguments.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);

void IgnoreAlsa(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                const char* /*fmt*/, ...) {}

}  // namespace

void ReportFatal(const std::string& message, bool dialog) {
    std::cerr << "mansion: " << message << "\n" << std::flush;
    if (!dialog) return;
    std::string text = message;
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    text += ".\n\nThe same message went to the terminal's error output.";
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Mansion cannot go on", text.c_str(), nullptr);
}

void QuietAudioLibraryDiagnostics() {
    // The sound module loads the same shared library later; its handler is process-wide.
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (alsa == nullptr) return;
    using SetHandler = int (*)(AlsaErrorHandler);
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set != nullptr) set(&IgnoreAlsa);
    // Left loaded on purpose: unloading would drop the handler with the library.
}

}  // namespace desktop
