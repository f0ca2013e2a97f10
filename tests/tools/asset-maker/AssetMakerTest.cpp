// The generator of the game's models and sounds: what is in content/ is what it writes, and
// what it writes is sound glTF and WAV.
#include <gtest/gtest.h>
#include <tiny_gltf.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "MeshBuilder.h"
#include "Models.h"
#include "Sounds.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exact for comparing. A file that cannot be opened reads as an empty
// string.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Gives each test an empty scratch folder. The process id in its name keeps test processes running
// at once apart; tests within one process reuse the name, so it is emptied before and after each.
class AssetMaker : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("mansion-assets-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// An artist may replace any file, but a change to the generator must come with its output.
TEST_F(AssetMaker, TheContentHoldsExactlyWhatTheGeneratorWrites) {
    const fs::path content = MANSION_TEST_CONTENT_DIR;
    std::string error;
    for (const assets::NamedModel& m : assets::AllModels()) {
        fs::path out = dir_ / (m.name + ".glb");
        ASSERT_TRUE(assets::WriteGlb(m.model, out.string(), error)) << error;
        // The comparison is byte for byte, so the generator has to give the same output on every
        // run: one differing byte fails, even if the model would look the same.
        EXPECT_EQ(Bytes(out), Bytes(content / "models" / (m.name + ".glb")))
            << m.name << ": run the content-assets target and commit content/models";
    }
    for (const assets::NamedSound& s : assets::AllSounds()) {
        fs::path out = dir_ / (s.name + ".wav");
        ASSERT_TRUE(assets::WriteWav(s.samples, out.string(), error)) << error;
        EXPECT_EQ(Bytes(out), Bytes(content / "sounds" / (s.name + ".wav")))
            << s.name << ": run the content-assets target and commit content/sounds";
    }
}

// Each model reads back as glTF 2.0 with several materials, closed index ranges and unit
// normals, and stands on the floor (the chandelier hangs above it).
TEST_F(AssetMaker, EveryModelIsValidGltfWithSeveralMaterialsStandingOnTheFloor) {
    std::string error;
    for (const assets::NamedModel& m : assets::AllModels()) {
        fs::path out = dir_ / (m.name + ".glb");
        ASSERT_TRUE(assets::WriteGlb(m.model, out.string(), error)) << error;
        tinygltf::Model g;
        tinygltf::TinyGLTF reader;
        std::string err, warn;
        // Reading back through tinygltf checks the file with a parser that is separate from the
        // writer.
        ASSERT_TRUE(reader.LoadBinaryFromFile(&g, &err, &warn, out.string())) << m.name << ": " << err;
        EXPECT_GE(g.materials.size(), 3u) << m.name;
        // Gathers the materials that primitives refer to; the size of the material list alone
        // would also count unused ones.
        std::set<int> used;
        double lowest = 1e9;
        for (const tinygltf::Mesh& mesh : g.meshes)
            for (const tinygltf::Primitive& p : mesh.primitives) {
                used.insert(p.material);
                const tinygltf::Accessor& pos =
                    g.accessors[static_cast<std::size_t>(p.attributes.at("POSITION"))];
                // The height check trusts the accessor's stated minimum instead of walking the
                // vertices, so all three bounds must exist before element 1, the y axis that
                // points up in glTF, is read.
                ASSERT_EQ(pos.minValues.size(), 3u) << m.name << ": POSITION needs its bounds";
                lowest = std::min(lowest, pos.minValues[1]);
                const tinygltf::Accessor& idx = g.accessors[static_cast<std::size_t>(p.indices)];
                const tinygltf::BufferView& v = g.bufferViews[static_cast<std::size_t>(idx.bufferView)];
                const auto* data = reinterpret_cast<const std::uint32_t*>(g.buffers[0].data.data() +
                                                                          v.byteOffset + idx.byteOffset);
                // An index must be below the vertex count of its own primitive: with 24 vertices
                // the largest allowed is 23.
                for (std::size_t i = 0; i < idx.count; ++i) ASSERT_LT(data[i], pos.count) << m.name;
                // Triangles take three indices each, so a remainder would mean a cut-off triangle.
                EXPECT_EQ(idx.count % 3, 0u) << m.name;
                const tinygltf::Accessor& nrm =
                    g.accessors[static_cast<std::size_t>(p.attributes.at("NORMAL"))];
                const tinygltf::BufferView& nv = g.bufferViews[static_cast<std::size_t>(nrm.bufferView)];
                const auto* n = reinterpret_cast<const float*>(g.buffers[0].data.data() + nv.byteOffset);
                // Three floats make one normal, and its length may differ from 1 by 0.001 at most:
                // (0.6, 0.8, 0) passes, (0.6, 0.6, 0) with about 0.85 does not.
                for (std::size_t i = 0; i < nrm.count; ++i)
                    ASSERT_NEAR(std::sqrt(n[i * 3] * n[i * 3] + n[i * 3 + 1] * n[i * 3 + 1] +
                                          n[i * 3 + 2] * n[i * 3 + 2]),
                                1.0, 1e-3)
                        << m.name;
            }
        EXPECT_GE(used.size(), 3u) << m.name << ": fewer than three materials in use";
        // The figure is exempt from both height checks and the chandelier from the upper one. For
        // the others a lowest point of 0.01 passes, while 0.05 counts as floating and -0.05 as
        // sunk.
        if (m.name != "figure") {
            EXPECT_GE(lowest, -0.02) << m.name << " sinks into the floor";
            if (m.name != "chandelier") {
                EXPECT_LE(lowest, 0.02) << m.name << " floats above the floor";
            }
        }
    }
}

// The figure model carries every piece a character is built from.
TEST_F(AssetMaker, TheFigureHasEveryPieceOfACharacter) {
    for (const assets::NamedModel& m : assets::AllModels()) {
        if (m.name != "figure") continue;
        std::set<std::string> names;
        // A name shared by several parts counts once; only its presence matters here.
        for (const assets::Part& p : m.model.parts) names.insert(p.name);
        for (const char* piece : {"leg", "torso", "arm", "head", "hair", "eye", "skirt"})
            EXPECT_TRUE(names.contains(piece)) << piece;
        // Returning here makes the FAIL below reachable only when no model is called "figure".
        return;
    }
    FAIL() << "no figure model";
}

// Sound effects are short, audible, never clip, and written as the 16-bit mono WAV every
// mixer reads.
TEST_F(AssetMaker, SoundsAreShortAudibleMonoWavs) {
    std::string error;
    std::set<std::string> names;
    for (const assets::NamedSound& s : assets::AllSounds()) {
        names.insert(s.name);
        float peak = 0;
        for (float v : s.samples) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.05f) << s.name;
        EXPECT_LE(peak, 1.0f) << s.name;
        // One channel with kSampleRate samples lasts a second, so each effect must be shorter than
        // that.
        EXPECT_LT(s.samples.size(), static_cast<std::size_t>(assets::kSampleRate)) << s.name;
        fs::path out = dir_ / (s.name + ".wav");
        ASSERT_TRUE(assets::WriteWav(s.samples, out.string(), error)) << error;
        std::string bytes = Bytes(out);
        // The plain WAV header takes 44 bytes and each 16-bit mono sample two more, so 100 samples
        // make 244 bytes.
        ASSERT_EQ(bytes.size(), 44 + s.samples.size() * 2) << s.name;
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        // Bytes 4 to 7 are passed over because they hold a size that changes with the sound's
        // length.
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
        std::uint16_t channels = 0, bits = 0;
        // In this header the channel count is at byte 22 and the bits per sample at byte 34.
        // Copying with memcpy avoids reading through a misaligned pointer.
        std::memcpy(&channels, bytes.data() + 22, 2);
        std::memcpy(&bits, bytes.data() + 34, 2);
        EXPECT_EQ(channels, 1);
        EXPECT_EQ(bits, 16);
    }
    for (const char* needed : {"pickup", "payment", "level_up", "popup"})
        EXPECT_TRUE(names.contains(needed)) << needed;
    // Nothing creates the "missing" folder, so the write has to fail, and its error has to name
    // the path.
    EXPECT_FALSE(assets::WriteWav({0.0f}, (dir_ / "missing" / "x.wav").string(), error));
    EXPECT_NE(error.find("missing/x.wav"), std::string::npos);
}

}  // namespace
