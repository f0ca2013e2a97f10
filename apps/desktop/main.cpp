// mansion: the desktop game.
#include <iostream>
#include <string>

#include "DesktopApp.h"
#include "DesktopOptions.h"
#include "FatalError.h"

int main(int argc, char** argv) {
    desktop::DesktopOptions options;
    if (auto code = desktop::ParseDesktopCommandLine({argv + 1, argv + argc}, options, std::cout, std::cerr))
        return *code;
    std::string error;
    // A player who started the game from a menu reads errors in a box.
    const bool dialogs = options.Interactive();
    desktop::DesktopApp app(options);
    if (!app.Start(error)) {
        desktop::ReportFatal(error, dialogs);
        return 2;
    }
    int code = app.Run(error);
    if (code != 0) desktop::ReportFatal(error, dialogs);
    return code;
}
