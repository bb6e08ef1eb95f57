// Writes every generated sound under its content path in a folder (the build's generated
// content folder), then a stamp file the build tracks.
//   skyline_make_sounds <output folder>
#include "game/sounds/Sounds.h"
#include "platform/audio/AudioClip.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Writes beside the target and renames, so an interrupted build never leaves half a WAV that a
// later build would take for finished.
bool WriteAtomically(const fs::path& file, const std::vector<uint8_t>& bytes, std::string& error) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    fs::path temp = file;
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = "cannot write " + temp.string();
            return false;
        }
    }
    fs::rename(temp, file, ec);
    if (ec) error = "cannot rename " + temp.string() + ": " + ec.message();
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: skyline_make_sounds <output folder>\n");
        return 2;
    }
    const fs::path dir = argv[1];
    std::string error;
    for (const auto& sound : skyline::sounds::AllSounds()) {
        fs::path file = dir / fs::path(sound.path);
        auto clip = sky::AudioClip::Create(file.stem().string(), sound.make(), 1, skyline::sounds::kRate);
        if (!WriteAtomically(file, clip->ToWav(), error)) {
            std::fprintf(stderr, "skyline_make_sounds: %s\n", error.c_str());
            return 1;
        }
    }
    if (!WriteAtomically(dir / "audio" / "sounds.stamp", {}, error)) {
        std::fprintf(stderr, "skyline_make_sounds: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
