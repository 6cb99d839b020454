// Broken files through the game's own loading paths: a damaged title picture still leaves a
// playable title, sound effects and music decode what their files hold or nothing, and
// skyduel-sim turns an unreadable scenario into exit status 2 with the line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/sdl/backend_sound_decode.h"
#include "platform/sdl/render_canvas.h"
#include "shell/globals.h"
#include "support/game_fixture.h"

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class BrokenTitlePicture : public GameTest {
  protected:
    // A whole-screen title picture of one colour, as our writer makes it.
    std::string SolidTitle() {
        sdlrender::DecodedImage image;
        image.width = 800;
        image.height = 600;
        image.rgba.resize(800 * 600 * 4);
        for (size_t i = 0; i < image.rgba.size(); i += 4) {
            image.rgba[i + 1] = 200;  // green
            image.rgba[i + 3] = 255;
        }
        const auto path = folder.Path() / "solid.png";
        EXPECT_TRUE(sdlrender::WritePng(path.string(), image));
        return ReadAll(path);
    }

    // The colour of the top-left corner of a screenshot, where only the title picture draws.
    std::vector<uint8_t> CornerOf(const std::filesystem::path& shot) {
        const std::string text = ReadAll(shot);
        sdlrender::DecodedImage pixels;
        if (!sdlrender::DecodePng(std::vector<uint8_t>(text.begin(), text.end()), false, 0, 0, 0,
                                  pixels)) {
            return {};
        }
        const size_t at = (size_t(5) * 800 + 5) * 4;
        return {pixels.rgba[at], pixels.rgba[at + 1], pixels.rgba[at + 2]};
    }
};

TEST_F(BrokenTitlePicture, TitleStillShowsItsMenusAndLeadsToTheVersusSelection) {
    const std::string good = SolidTitle();
    ASSERT_GT(good.size(), 100u);
    std::string garbage(good.size(), '\0');
    uint32_t seed = 7;
    for (char& c : garbage) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 16);
    }
    struct Case {
        const char* name;
        std::string bytes;
        bool shows;  // the picture is still drawn
    };
    const std::vector<uint8_t> green = {0, 200, 0};
    const std::vector<uint8_t> black = {0, 0, 0};
    const Case cases[] = {
        {"intact", good, true},
        {"empty", "", false},
        {"cut after the header", good.substr(0, 33), false},
        {"cut in the middle", good.substr(0, good.size() / 2), false},
        // Only the end marker's checksum is short: every pixel is there.
        {"last byte cut", good.substr(0, good.size() - 1), true},
        {"garbage", garbage, false},
        {"garbage behind a PNG signature", good.substr(0, 8) + garbage, false},
        // Small on disk, but over the budget in pixels: only its header is read.
        {"1-bit picture of 8192x8192",
         ReadAll(std::filesystem::path(SKYDUEL_SOURCE_DIR) /
                 "tools/fuzz/regressions/png/one-bit-8192-square.png"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        headless::SetQuiet(false);
        folder.Add("DATA/title.png", c.bytes);
        headless::SetJoypadCount(1);
        const auto shot = folder.Path() / (std::string("shot-") + c.name + ".png");
        headless::RequestScreenshot(2, shot.string());
        // Z on frames 5..7 opens the versus menu, Z on 10..12 decides its first item.
        headless::HoldKey(headless::Key::Z, 5, 7);
        headless::HoldKey(headless::Key::Z, 10, 12);
        int16_t reached = kStateTitle;
        headless::SetFrameHook([&](int) {
            if (reached == kStateTitle) reached = gameState;
        });
        headless::SetFrameLimit(20);
        testing::internal::CaptureStderr();
        RunProgram();
        const std::string said = testing::internal::GetCapturedStderr();
        headless::SetFrameHook(nullptr);
        EXPECT_EQ(reached, kStateVersus);
        // A picture that cannot be drawn is named once, as the window names it.
        size_t lines = 0;
        for (size_t at = said.find("\"DATA\\title.png\""); at != std::string::npos;
             at = said.find("\"DATA\\title.png\"", at + 1)) {
            ++lines;
        }
        EXPECT_EQ(lines, c.shows ? 0u : 1u) << said;
        EXPECT_TRUE(headless::ScreenshotsOk());
        EXPECT_EQ(CornerOf(shot), c.shows ? green : black);
        TearDown();
    }
}

// Runs skyduel-sim on a scenario file (after `options`); its exit status and what it wrote to
// stderr.
std::pair<int, std::string> RunSim(const std::filesystem::path& scenario,
                                   const std::string& options = "") {
    const std::filesystem::path err = scenario.string() + ".err";
    // A scenario the simulator wrongly accepts may run for ever: it gets a minute.
    const std::string command = std::string("timeout 60 '") + SKYDUEL_BUILD_DIR + "/skyduel-sim' " +
                                options + " '" + scenario.string() + "' >/dev/null 2>'" +
                                err.string() + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(err)};
}

TEST(SimScenarioFiles, UnreadableScenariosExitWithStatus2AndTheLine) {
    GameFolder folder;
    // A picture's bytes where a scenario should be: a binary first line, then anything.
    std::string garbage = "\x89PNG\r\n\x1a\n";
    uint32_t seed = 99;
    for (int i = 0; i < 600; ++i) {
        seed = seed * 1103515245u + 12345u;
        garbage += char(seed >> 16);
    }
    struct Case {
        const char* name;
        std::string text;
        int line;
    };
    const Case cases[] = {
        {"empty", "", 1},
        {"comments only", "# nothing here\n\n", 1},
        {"cut inside a line", "frames 100\nbattle field=3 diffi", 2},
        {"garbage", garbage, 1},
        {"huge frame count", "trace screens\nframes 99999999999\n", 2},
        {"huge frame range", "frames 10\nkey 1-99999999999999999999 Z\n", 2},
        {"huge seed", "seed 4294967296\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder.Path() / "scenario.txt";
        std::ofstream(path, std::ios::binary) << c.text;
        auto [status, message] = RunSim(path);
        EXPECT_EQ(status, 2);
        const std::string prefix = path.string() + ":" + std::to_string(c.line) + ": ";
        EXPECT_EQ(message.compare(0, prefix.size(), prefix), 0) << message;
        // One line, saying what is wrong.
        EXPECT_GT(message.size(), prefix.size() + 5) << message;
        EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
    }
}

// A scenario that is no regular file, or more than a scenario may hold, is refused with the
// reason; a FIFO too, at once, even with nobody writing into it (it used to hold the simulator
// for ever).
TEST(SimScenarioFiles, FilesThatCannotBeReadExitWithStatus2AndWhy) {
    GameFolder folder;
    const auto sparse = folder.Path() / "huge.txt";
    std::ofstream(sparse) << "frames 3\n";
    std::filesystem::resize_file(sparse, uint64_t(100) << 30);
    std::filesystem::create_directory(folder.Path() / "folder.txt");
    ASSERT_EQ(mkfifo((folder.Path() / "pipe.txt").c_str(), 0644), 0);
    const std::pair<std::string, std::string> cases[] = {
        {"huge.txt", "larger than 16 MiB"},
        {"folder.txt", "not a regular file"},
        {"pipe.txt", "not a regular file"},
        {"absent.txt", "No such file or directory"},
    };
    for (const auto& [name, why] : cases) {
        const auto path = folder.Path() / name;
        auto [status, message] = RunSim(path);
        EXPECT_EQ(status, 2) << name;
        EXPECT_EQ(message, "skyduel-sim: cannot read " + path.string() + " (" + why + ")\n");
    }
}

// What a scenario or a recording holds reaches the terminal only escaped, in the message about a
// bad line and in the fields of a checkpoint that differs; a file that would run for ever (a
// recording cut after its header, a scenario of settings alone) and frame numbers past what the
// counters hold are refused.
TEST(SimScenarioFiles, WhatAFileHoldsNeverReachesTheTerminalRawNorRunsForEver) {
    GameFolder folder;
    struct Case {
        const char* name;
        std::string text;
        int status;
        std::string said;  // a part of the message
    };
    const Case cases[] = {
        {"escape codes", "windowseed 1\n\033]0;X\007\n", 2, "unknown directive '\\x1b]0;X\\x07'"},
        {"escape codes in a key name", "frames 9\nkey 1-2 \033[2J\n", 2, "unknown key '\\x1b[2J'"},
        {"escape codes in a checkpoint", "windowseed 5\nframes 3\ncheck 2 gameState=\033[2J\n", 3,
         "recorded: gameState=\\x1b[2J\n"},
        {"a recording cut after its header", "windowseed 5\nsettings 0,0\n", 2,
         "would run for ever: the recording names no frame"},
        {"settings and joypads alone", "settings 0,0\njoypads 1\n", 2,
         "would run for ever: nothing ends it"},
        {"the last frame a counter holds", "frames 10\nkey 2147483647 Z\n", 2,
         ":2: frame 2147483647 is past the last frame a scenario may name (1000000000)"},
        {"a frame count past it", "frames 1000000001\n", 2, ":1: frame 1000000001 is past"},
        {"a checkpoint past it", "windowseed 5\ncheck 2147483647 gameState=0\n", 2,
         ":2: frame 2147483647 is past"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder.Path() / "scenario.txt";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        auto [status, message] = RunSim(path);
        EXPECT_EQ(status, c.status);
        EXPECT_NE(message.find(c.said), std::string::npos) << message;
        for (const char byte : message) {
            EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte < 0x7f)) << message;
        }
    }
}

// A recording's screenshot lines were not written by the game: they write only into the folder
// given with --screenshots (by their file names). A scenario's own lines write where they say,
// but never over a file that is not a PNG picture.
TEST(SimScenarioFiles, ScreenshotsGoOnlyWhereThePersonRunningItAsked) {
    GameFolder folder;
    const auto notes = folder.Path() / "notes.txt";
    const std::string text = "my notes\n";
    std::ofstream(notes) << text;
    const auto shots = folder.Path() / "shots";
    std::filesystem::create_directory(shots);
    const auto recording = folder.Path() / "recording.txt";
    std::ofstream(recording) << "windowseed 5\nframes 12\nscreenshot 10 " << notes.string()
                             << "\nscreenshot 11 ..\n";
    auto [status, message] = RunSim(recording);
    EXPECT_EQ(status, 1);
    EXPECT_NE(message.find("is a recording: its 2 screenshot lines are not written; give "
                           "--screenshots FOLDER"),
              std::string::npos)
        << message;
    EXPECT_EQ(ReadAll(notes), text);
    // Into the folder named, under their own names.
    std::tie(status, message) = RunSim(recording, "--screenshots '" + shots.string() + "'");
    EXPECT_EQ(status, 0) << message;
    EXPECT_EQ(ReadAll(shots / "notes.txt").substr(1, 3), "PNG");
    EXPECT_EQ(ReadAll(shots / "frame-11.png").substr(1, 3), "PNG");
    EXPECT_EQ(ReadAll(notes), text);

    // A scenario's line over a text file: refused, the file kept; over a picture: replaced.
    const auto scenario = folder.Path() / "scenario.txt";
    std::ofstream(scenario) << "frames 12\nscreenshot 10 " << notes.string() << "\nscreenshot 11 "
                            << (shots / "notes.txt").string() << "\n";
    std::filesystem::remove(shots / "frame-11.png");
    std::tie(status, message) = RunSim(scenario);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(message, "skyduel-sim: cannot write screenshot " + notes.string() +
                           " (something that is not a PNG picture is there)\n");
    EXPECT_EQ(ReadAll(notes), text);
    EXPECT_EQ(ReadAll(shots / "notes.txt").substr(1, 3), "PNG");
}

}  // namespace

namespace {

// Sound files through the window backend's decoding, on SDL's dummy audio driver.
class SoundFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
        ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0);
        int frequency = 0;
        Uint16 format = 0;
        int channels = 0;
        ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
        // Decoded sound is stored in the device's format: 4 bytes a sample frame.
        ASSERT_EQ(frequency, 44100);
        ASSERT_EQ(format, AUDIO_S16SYS);
        ASSERT_EQ(channels, 2);
    }
    void TearDown() override {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    static void Put32(std::string& out, uint32_t value) {
        for (int i = 0; i < 4; ++i) out += char(value >> (8 * i));
    }
    static void Put16(std::string& out, uint16_t value) {
        out += char(value);
        out += char(value >> 8);
    }
    // A 16-bit mono WAV at 44100 Hz of `samples` samples, with the lengths its header claims.
    static std::string Wave(int samples, uint32_t riffLength, uint32_t dataLength) {
        std::string wav = "RIFF";
        Put32(wav, riffLength);
        wav += "WAVEfmt ";
        Put32(wav, 16);
        Put16(wav, 1);  // PCM
        Put16(wav, 1);  // mono
        Put32(wav, 44100);
        Put32(wav, 88200);
        Put16(wav, 2);
        Put16(wav, 16);
        wav += "data";
        Put32(wav, dataLength);
        for (int i = 0; i < samples; ++i) Put16(wav, uint16_t(i * 300));
        return wav;
    }
    // An 8-bit mono PCM WAV at `rate` of `samples` samples.
    static std::string ByteWave(uint32_t rate, int samples) {
        std::string wav = "RIFF";
        Put32(wav, uint32_t(36 + samples));
        wav += "WAVEfmt ";
        Put32(wav, 16);
        Put16(wav, 1);  // PCM
        Put16(wav, 1);  // mono
        Put32(wav, rate);
        Put32(wav, rate);
        Put16(wav, 1);
        Put16(wav, 8);
        wav += "data";
        Put32(wav, uint32_t(samples));
        for (int i = 0; i < samples; ++i) wav += char(128 + (i % 64));
        return wav;
    }
    static std::vector<uint8_t> Bytes(const std::string& text) {
        return std::vector<uint8_t>(text.begin(), text.end());
    }
};

TEST_F(SoundFiles, SoundEffectsDecodeWhatTheFileHoldsOrNothing) {
    const std::string whole = Wave(100, 36 + 200, 200);  // 44 bytes of header, 200 of samples
    struct Case {
        const char* name;
        std::string bytes;
        int frames;  // sample frames decoded; -1: refused
    };
    const Case cases[] = {
        {"whole", whole, 100},
        {"last byte cut", whole.substr(0, whole.size() - 1), 99},
        {"cut in the middle of a sample", whole.substr(0, 44 + 101), 50},
        {"lengths claiming 4 GiB", Wave(100, 0xFFFFFFF0u, 0xFFFFFFF0u), 100},
        {"cut inside the format", whole.substr(0, 30), -1},
        {"cut after the file header", whole.substr(0, 12), -1},
        {"empty", "", -1},
        {"garbage", std::string(300, '\x5A'), -1},
        // A MIDI file: the mixer could read it, but only after seconds of loading instruments.
        {"music of another kind", std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mix_Chunk* chunk = sdlbackend::DecodeSoundChunk(Bytes(c.bytes));
        if (c.frames < 0) {
            EXPECT_EQ(chunk, nullptr);
            continue;
        }
        ASSERT_NE(chunk, nullptr);
        EXPECT_EQ(chunk->alen, Uint32(c.frames) * 4);
        Mix_FreeChunk(chunk);
    }
}

// The mixer keeps a sound converted to 44.1 kHz stereo 16-bit, 4 bytes a frame: a file at a
// lower rate grows by the ratio. What it would grow to is worked out from the header (every
// byte of the file counted as a sample) and held against the 4 MiB budget before conversion.
TEST_F(SoundFiles, SoundsThatWouldGrowPastTheBudgetAreRefusedBeforeConversion) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;  // nullptr: decoded
    };
    const Case cases[] = {
        // 200044 bytes at 11025 Hz: 800176 frames at 44.1 kHz, 3.1 MiB.
        {"11025 Hz, 200000 samples", ByteWave(11025, 200000), nullptr},
        // 300044 bytes: 1200176 frames, 4.6 MiB.
        {"11025 Hz, 300000 samples", ByteWave(11025, 300000),
         "up to 4.6 MiB decoded at 11025 Hz, over the 4 MiB limit for a decoded sound effect"},
        // 4096 bytes at 1 Hz: 180633600 frames, 689.1 MiB.
        {"1 Hz, 4 KiB", ByteWave(1, 4052),
         "up to 689.1 MiB decoded at 1 Hz, over the 4 MiB limit for a decoded sound effect"},
        {"0 Hz", ByteWave(0, 100), "not a readable WAV sound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        Mix_Chunk* chunk = sdlbackend::DecodeSoundChunk(Bytes(c.bytes), &why);
        EXPECT_EQ(chunk != nullptr, c.why == nullptr);
        if (c.why) {
            EXPECT_EQ(why, c.why);
        }
        if (chunk) Mix_FreeChunk(chunk);
    }
}

TEST_F(SoundFiles, MusicOpensOnlyFromOggVorbisWithItsHeaders) {
    const std::string ogg = ReadAll(std::string(SKYDUEL_BUILD_DIR) + "/DATA/title.ogg");
    ASSERT_GT(ogg.size(), 20000u);
    struct Case {
        const char* name;
        std::string bytes;
        bool opens;
    };
    const Case cases[] = {
        {"whole", ogg, true},
        // The headers are in the first pages: a download cut short plays what arrived.
        {"first half", ogg.substr(0, ogg.size() / 2), true},
        {"cut inside the headers", ogg.substr(0, 100), false},
        {"empty", "", false},
        {"garbage", std::string(5000, '\x5A'), false},
        {"a WAV file", Wave(100, 36 + 200, 200), false},
        {"a MIDI file", std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = Bytes(c.bytes);  // alive while the music is
        Mix_Music* music = sdlbackend::OpenMusicStream(bytes);
        EXPECT_EQ(music != nullptr, c.opens);
        if (music) Mix_FreeMusic(music);
    }
}

// Streams whose setup header holds a codebook the decoder cannot build a code tree from (found
// by fuzzing with the Ogg checksums put right): libvorbis 1.3.7 leaves the later books unbuilt
// and divides by their zero dimension in the first audio packet, on the mixer's thread, which
// ends the whole game. They are refused when the music is opened. A sound effect is only ever
// handed to the mixer as a WAV file, so the same bytes as a sound never reach the Ogg decoder.
TEST_F(SoundFiles, MusicTheDecoderWouldCrashOnIsRefusedAndNeverPlaysAsASound) {
    const std::filesystem::path folder =
        std::filesystem::path(SKYDUEL_SOURCE_DIR) / "tools/fuzz/regressions/music";
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("libvorbis-", 0) != 0) continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++found;
        const std::vector<uint8_t> bytes = Bytes(ReadAll(entry.path().string()));
        EXPECT_EQ(sdlbackend::OpenMusicStream(bytes), nullptr);
        EXPECT_EQ(sdlbackend::DecodeSoundChunk(bytes), nullptr);
    }
    EXPECT_EQ(found, 5);
    // Every piece of the game's own music still opens.
    for (const char* name : {"title.ogg", "gameover.ogg", "staff.ogg", "kaiwa00.ogg"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes =
            Bytes(ReadAll(std::string(SKYDUEL_BUILD_DIR) + "/DATA/" + name));
        Mix_Music* music = sdlbackend::OpenMusicStream(bytes);
        EXPECT_NE(music, nullptr);
        if (music) Mix_FreeMusic(music);
    }
}

// Asked for help, the simulator says how it is used and exits 0; an option it does not know is
// refused with the same text and status 2, never taken for a scenario's name.
TEST(SimScenarioFiles, HelpIsAnsweredAndUnknownOptionsAreRefused) {
    GameFolder folder;
    const auto out = folder.Path() / "out.txt";
    const auto err = folder.Path() / "err.txt";
    struct Case {
        const char* arguments;
        int status;
        bool onStdout;
    };
    const Case cases[] = {
        {"--help", 0, true}, {"-h", 0, true}, {"--frames", 2, false}, {"", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string command = std::string("timeout 60 '") + SKYDUEL_BUILD_DIR +
                                    "/skyduel-sim' " + c.arguments + " >'" + out.string() +
                                    "' 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        const std::string said = ReadAll(c.onStdout ? out : err);
        EXPECT_EQ(said.rfind("usage: skyduel-sim [--screenshots FOLDER] SCENARIO\n", 0), 0u)
            << said;
        EXPECT_EQ(ReadAll(c.onStdout ? err : out), "");
    }
}

}  // namespace
