// libFuzzer target over the game's own loading path, with the budgets of
// src/archive/load_budgets.h in force. Each input is put in a game folder as a file and read
// through the file layer as the window backend reads it: as a picture, a sound effect and a
// music file (decoded up to where streaming would start), as the story's text and as
// readme.txt; and, masked with the built-in key, as DATA.jka, whose members are read and
// decoded by their kind. Run with allocation, memory and time limits at what the budgets
// allow, an input that costs more than its budget is a finding, wherever in the decoders the
// cost arises.
#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/files.h"
#include "archive/jka_format.h"
#include "platform/sdl/backend_sound_decode.h"
#include "platform/sdl/render_canvas.h"
#include "shell/settings.h"
#include "story/scenario_text.h"

// Pictures and music are checksummed (PNG chunks, Ogg pages): their checksums are put right
// after each mutation, so the decoders see the mutated bytes (checksums.h).
#define SKYDUEL_FUZZ_FIX_CHECKSUMS fuzzsums::FixChecksums
#include "checksums.h"

namespace {

namespace fs = std::filesystem;

fs::path looseFolder;    // DATA/ holding the input as a file
fs::path archiveFolder;  // DATA.jka made of the input

void Write(const fs::path& path, const uint8_t* data, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

void LoadPicture(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!gamefiles::ReadGameFile(path, bytes, gamefiles::kPictureFile)) return;
    sdlrender::DecodedImage image;
    sdlrender::DecodePng(bytes, true, 250, 150, 50, image);
}

void LoadSound(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!gamefiles::ReadGameFile(path, bytes, gamefiles::kSoundFile)) return;
    if (Mix_Chunk* chunk = sdlbackend::DecodeSoundChunk(bytes)) Mix_FreeChunk(chunk);
}

void LoadMusic(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!gamefiles::ReadGameFile(path, bytes, gamefiles::kMusicFile)) return;
    if (Mix_Music* music = sdlbackend::OpenMusicStream(bytes)) {
        // Opening reads the headers and finds the last page; the length walks the pages.
        Mix_MusicDuration(music);
        Mix_FreeMusic(music);
    }
}

bool EndsWith(const std::string& name, const char* end) {
    const std::string tail = end;
    if (name.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(name[name.size() - tail.size() + i])) !=
            tail[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_AUDIO) != 0) std::abort();
    // The device as the game opens it, so sounds are converted to the same format.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) std::abort();
    Mix_Init(MIX_INIT_OGG);
    // Memory rather than disk where the system has it: every input is written three times,
    // and truncating files on a disk costs milliseconds each.
    std::error_code error;
    const fs::path memory = "/dev/shm";
    const fs::path folder = fs::is_directory(memory, error) ? memory : fs::temp_directory_path();
    const fs::path base = folder / ("skyduel-fuzz-load-" + std::to_string(getpid()));
    looseFolder = base / "loose";
    archiveFolder = base / "archive";
    fs::create_directories(looseFolder / "DATA");
    fs::create_directories(archiveFolder);
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(looseFolder.parent_path(), ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The loose files: one input, every kind.
    Write(looseFolder / "DATA" / "scenario.txt", data, size);
    Write(looseFolder / "readme.txt", data, size);
    gamefiles::SetBaseFolder(looseFolder.string());
    LoadPicture("DATA\\scenario.txt");
    LoadSound("DATA\\scenario.txt");
    LoadMusic("DATA\\scenario.txt");
    LoadScenarioText();
    ParseSettingsLine(ReadSettingsLine().value_or(""));

    // The archive: its members by the kind their names give.
    std::vector<uint8_t> archive(data, data + size);
    jka::Mask(archive.data(), archive.size(), 0, jka::DefaultKey());
    Write(archiveFolder / "DATA.jka", archive.data(), archive.size());
    gamefiles::SetBaseFolder(archiveFolder.string());
    if (auto listing = gamefiles::ListGameFolder("DATA")) {
        for (size_t i = 2; i < listing->size() && i < 10; ++i) {
            const gamefiles::FolderEntry& entry = (*listing)[i];
            if (entry.isDirectory) continue;
            const std::string path = "DATA\\" + entry.name;
            if (EndsWith(entry.name, ".png")) {
                LoadPicture(path);
            } else if (EndsWith(entry.name, ".wav")) {
                LoadSound(path);
            } else if (EndsWith(entry.name, ".ogg")) {
                LoadMusic(path);
            } else {
                std::vector<uint8_t> bytes;
                gamefiles::ReadGameFile(path, bytes);
            }
        }
    }
    return 0;
}
