// mansion-assets: writes the game's generated models (glTF 2.0 binaries) and sound effects
// (WAV) into a content folder. Each file can later be replaced by an artist's, file by file.
#include <filesystem>
#include <iostream>
#include <string>

#include "Models.h"
#include "Sounds.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::cerr
            << "usage: mansion-assets CONTENT_DIR   (writes CONTENT_DIR/models/*.glb and sounds/*.wav)\n";
        return argc == 2 ? 0 : 2;
    }
    namespace fs = std::filesystem;
    const fs::path content = argv[1];
    std::error_code ec;
    for (const char* sub : {"models", "sounds"}) {
        fs::create_directories(content / sub, ec);
        if (ec) {
            std::cerr << "mansion-assets: cannot create " << (content / sub).string() << ": " << ec.message()
                      << "\n";
            return 2;
        }
    }
    std::string error;
    for (const assets::NamedModel& m : assets::AllModels())
        if (!assets::WriteGlb(m.model, (content / "models" / (m.name + ".glb")).string(), error)) {
            std::cerr << "mansion-assets: " << m.name << ": " << error << "\n";
            return 2;
        }
    for (const assets::NamedSound& s : assets::AllSounds())
        if (!assets::WriteWav(s.samples, (content / "sounds" / (s.name + ".wav")).string(), error)) {
            std::cerr << "mansion-assets: " << s.name << ": " << error << "\n";
            return 2;
        }
    return 0;
}
