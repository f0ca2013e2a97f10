#pragma once
// What the player sees when the game cannot start or stops on an error: the line on stderr,
// and, for a player who started the game from a desktop menu and has no terminal to read, the
// same words in a message box.
#include <string>

namespace desktop {

// Writes "mansion: <message>" to stderr; with `dialog`, also shows it in a message box and
// waits for the player to close it. Without a display the box is skipped quietly.
void ReportFatal(const std::string& message, bool dialog);

// Keeps the ALSA library's own diagnostics (eight lines on a machine without a sound card)
// off stderr; the sound module reports the missing device in one line of its own. Harmless
// where ALSA is absent.
void QuietAudioLibraryDiagnostics();

}  // namespace desktop
