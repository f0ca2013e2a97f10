// mansion: the desktop game.
#include <iostream>
#include <string>

#include "DesktopApp.h"
#include "DesktopOptions.h"

int main(int argc, char** argv) {
    desktop::DesktopOptions options;
    if (auto code = desktop::ParseDesktopCommandLine({argv + 1, argv + argc}, options, std::cout, std::cerr))
        return *code;
    std::string error;
    desktop::DesktopApp app(options);
    if (!app.Start(error)) {
        std::cerr << "mansion: " << error << "\n";
        return 2;
    }
    int code = app.Run(error);
    if (code != 0) std::cerr << "mansion: " << error << "\n";
    return code;
}
