// Hostile files through the game's real loading paths: the window backend on SDL's dummy video
// and audio drivers, playing from a game folder that holds the game's own DATA with one file
// made huge, sparse, endless, a bomb or a FIFO. Each case runs the game in a child process up
// to its first presented frame (the title) and measures there the processor time it took and
// the peak of its resident memory: the file must cost nothing, count as missing, and be named
// once on stderr with the reason. Huge files are sparse, made here: they take no disk.
#include <SDL_mixer.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "archive/files.h"
#include "archive/jka_writer.h"
#include "platform/sdl/record.h"
#include "shell/assets.h"
#include "shell/entry.h"
#include "story/scenario_text.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kGiB = uint64_t(1) << 30;
constexpr uint64_t kMiB = uint64_t(1) << 20;

// What no hostile file may push the game's start past: a second of processor time to the first
// frame (the game's own files take a fraction of it), and this much more resident memory than
// the intact game holds there.
constexpr double kMaxStartSeconds = 1.0;
constexpr long kMaxExtraMemoryKiB = 40 * 1024;
// And what the whole game may hold, whatever is in its files: 150 MB.
constexpr long kMaxHeldKiB = 150 * 1000 * 1000 / 1024;

const fs::path kGameData = fs::path(SKYDUEL_BUILD_DIR) / "DATA";
const fs::path kRegressions = fs::path(SKYDUEL_SOURCE_DIR) / "tools" / "fuzz" / "regressions";
const char* const kTitleFiles[] = {
    "title.png",  "yazirushi.png", "modeselect.png", "hitorimodeselect.png",
    "select.wav", "cancel.wav",    "kettei.wav",     "title.ogg"};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What the child saw once the title was up: at its second presented frame, since what the
// first frame does not need (the menu plates, the music) is loaded right after it.
struct TitleReached {
    double cpuSeconds = 0;
    long startKiB = 0;  // resident memory when the child began
    long peakKiB = 0;   // the highest it reached up to the title
    int titlePicture = -1;
    int cursorSound = -1;
    int musicPlaying = 0;
};

long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    }
    return 0;
}

// A game folder: every file of the built DATA linked in, readme.txt copied.
class GameFolder {
  public:
    GameFolder() {
        static int counter = 0;
        path_ = fs::temp_directory_path() /
                ("skyduel-hostile-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(path_ / "DATA");
        for (const fs::directory_entry& file : fs::directory_iterator(kGameData)) {
            fs::create_symlink(file.path(), path_ / "DATA" / file.path().filename());
        }
        fs::copy_file(fs::path(SKYDUEL_BUILD_DIR) / "readme.txt", path_ / "readme.txt");
    }
    ~GameFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // The path of a file to replace, with the link or file that was there gone.
    fs::path Replace(const std::string& relative) const {
        const fs::path file = path_ / relative;
        std::error_code ignored;
        fs::remove(file, ignored);
        return file;
    }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

// Runs the game from `folder` in a child process up to its first presented frame; its stderr
// goes to `errors`. False when it ended or hung without one (a FIFO that blocks uses no
// processor time: the wait for it is bounded here, far above any start).
bool RunToTitle(const fs::path& folder, const fs::path& errors, bool loadStoryText,
                TitleReached& seen) {
    int channel[2];
    if (pipe(channel) != 0) return false;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        TitleReached report;
        report.startKiB = StatusKiB("VmRSS:");
        gamefiles::SetBaseFolder(folder.string());
        ResetGameState();
        // The story's text is read when a story starts; it is read here the same way.
        if (loadStoryText) LoadScenarioText();
        int presented = 0;
        sdlrecord::SetPresentHook([&](int) {
            if (++presented < 2) return;
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            report.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            report.peakKiB = StatusKiB("VmHWM:");
            report.titlePicture = imageHandles[0];
            report.cursorSound = soundHandles[0];
            report.musicPlaying = Mix_PlayingMusic();
            (void)!write(channel[1], &report, sizeof report);
            _exit(0);
        });
        RunProgram();
        _exit(3);
    }
    close(channel[1]);
    pollfd wait{channel[0], POLLIN, 0};
    const bool answered =
        poll(&wait, 1, 60000) == 1 && read(channel[0], &seen, sizeof seen) == ssize_t(sizeof seen);
    close(channel[0]);
    if (!answered) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return answered;
}

// The archive of the title's files, as jkapack packs them.
std::vector<uint8_t> TitleArchive(const std::function<void(jka::PackNode&)>& change = nullptr) {
    jka::PackNode root;
    root.isDirectory = true;
    for (const char* name : kTitleFiles) {
        jka::PackNode file;
        file.name = name;
        const std::string bytes = ReadAll(kGameData / name);
        file.data.assign(bytes.begin(), bytes.end());
        root.children.push_back(std::move(file));
    }
    jka::PackOptions options;
    if (change) {
        change(root);
        options.compress = false;
    }
    return *jka::BuildArchive(root, options, nullptr);
}

// A packed stream that unpacks to `prefix` followed by `zeros` zero bytes, made directly: a
// literal zero, then back-references of the longest length one byte back. 1 GiB of zeros takes
// half a MiB.
std::vector<uint8_t> PackedWithZeros(const std::string& prefix, uint64_t zeros) {
    size_t counts[256] = {};
    for (char c : prefix) ++counts[uint8_t(c)];
    const uint8_t escape = uint8_t(std::min_element(counts, counts + 256) - counts);
    std::vector<uint8_t> out(jka::kPackedHeaderSize);
    auto literal = [&](uint8_t c) {
        out.push_back(c);
        if (c == escape) out.push_back(c);
    };
    for (char c : prefix) literal(uint8_t(c));
    uint64_t left = zeros;
    if (left > 0) {
        literal(0);
        --left;
    }
    while (left >= 4) {
        const size_t length = size_t(std::min<uint64_t>(left, jka::kMaxCopyLength));
        const size_t field = length - 4;
        uint32_t d = uint32_t((field & 31) << 3) | (field >= 32 ? 4u : 0u);
        if (d >= escape) ++d;
        out.push_back(escape);
        out.push_back(uint8_t(d));
        if (field >= 32) out.push_back(uint8_t(field >> 5));
        out.push_back(0);  // distance 1
        left -= length;
    }
    for (; left > 0; --left) literal(0);
    jka::Put32(out.data(), uint32_t(prefix.size() + zeros));
    jka::Put32(out.data() + 4, uint32_t(out.size()));
    out[8] = escape;
    return out;
}

// The title archive with title.ogg replaced by the music followed by 1 GiB of zeros, packed:
// the member's entry is rewritten to say it is packed and how large it unpacks.
std::vector<uint8_t> ArchiveWithPackedBomb() {
    const std::string ogg = ReadAll(kGameData / "title.ogg");
    const uint64_t unpacked = ogg.size() + kGiB;
    const std::vector<uint8_t> stream = PackedWithZeros(ogg, kGiB);
    std::vector<uint8_t> archive = TitleArchive([&](jka::PackNode& root) {
        for (jka::PackNode& file : root.children) {
            if (file.name == "title.ogg") file.data = stream;
        }
    });
    const jka::Key key = jka::DefaultKey();
    jka::Mask(archive.data(), archive.size(), 0, key);
    const uint32_t tableOffset = jka::Get32(&archive[12]);
    const uint32_t fileTable = jka::Get32(&archive[16]);
    const uint32_t directoryTable = jka::Get32(&archive[20]);
    const size_t entrySize = jka::FileEntrySize(jka::Get16(&archive[2]));
    for (size_t at = tableOffset + fileTable; at < tableOffset + directoryTable; at += entrySize) {
        const uint8_t* name = &archive[tableOffset + jka::Get32(&archive[at])];
        const size_t units = jka::Get16(name);
        if (std::string(reinterpret_cast<const char*>(name + 4 + units * 4)) != "title.ogg") {
            continue;
        }
        jka::Put32(&archive[at + 36], uint32_t(unpacked));
        jka::Put32(&archive[at + 40], uint32_t(stream.size()));
    }
    jka::Mask(archive.data(), archive.size(), 0, key);
    return archive;
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    WriteAll(path, std::string(bytes.begin(), bytes.end()));
}

struct Case {
    const char* name;
    std::function<void(const GameFolder&)> make;
    // The one line on stderr (a part of it); none for the intact game.
    std::string line;
    bool titlePicture;  // the title picture is loaded (from the folder or the archive)
    bool cursorSound;
    bool music;
    bool loadStoryText = false;
};

std::vector<Case> HostileCases() {
    auto sparse = [](const char* file, uint64_t size) {
        return [file, size](const GameFolder& folder) {
            const fs::path path = folder.Replace(file);
            WriteAll(path, "");
            fs::resize_file(path, size);
        };
    };
    auto fifo = [](const char* file) {
        return [file](const GameFolder& folder) { mkfifo(folder.Replace(file).c_str(), 0644); };
    };
    auto regression = [](const char* file, const char* kind, const char* name) {
        return [=](const GameFolder& folder) {
            fs::copy_file(kRegressions / kind / name, folder.Replace(file));
        };
    };
    auto archive = [](std::function<std::vector<uint8_t>()> bytes) {
        return
            [bytes](const GameFolder& folder) { WriteBytes(folder.Path() / "DATA.jka", bytes()); };
    };
    const std::string unreadable = "DATA.jka cannot be read as an archive (";
    return {
        {"intact", [](const GameFolder&) {}, "", true, true, true},
        {"sparse 100 GiB picture", sparse("DATA/title.png", 100 * kGiB),
         "cannot load DATA\\title.png (100 GiB, over the 2 MiB limit for pictures)", false, true,
         true},
        {"sparse 100 GiB sound", sparse("DATA/select.wav", 100 * kGiB),
         "cannot load DATA\\select.wav (100 GiB, over the 1 MiB limit for sound effects)", true,
         false, true},
        {"sparse 100 GiB story text", sparse("DATA/scenario.txt", 100 * kGiB),
         "cannot load DATA\\scenario.txt (100 GiB, over the 256 KiB limit for the story text)",
         true, true, true, true},
        {"sound claiming 1 Hz", regression("DATA/select.wav", "sound", "one-hertz.wav"),
         "cannot load DATA\\select.wav (up to 689.1 MiB decoded at 1 Hz, over the 4 MiB limit",
         true, false, true},
        {"1-bit picture of 8192x8192",
         regression("DATA/title.png", "png", "one-bit-8192-square.png"),
         "cannot load DATA\\title.png (8192x8192 pixels, over the limit of 2097152 pixels", false,
         true, true},
        {"readme.txt a FIFO", fifo("readme.txt"),
         "cannot read readme.txt (not a regular file but a FIFO)", true, true, true},
        {"picture a FIFO", fifo("DATA/title.png"),
         "cannot load DATA\\title.png (not a regular file but a FIFO)", false, true, true},
        {"music padded to 32 MiB",
         [](const GameFolder& folder) {
             const fs::path path = folder.Replace("DATA/title.ogg");
             fs::copy_file(kGameData / "title.ogg", path);
             fs::resize_file(path, 32 * kMiB);
         },
         "cannot load DATA\\title.ogg (32 MiB, over the 8 MiB limit for music)", true, true, false},
        {"archive member packed from 1 GiB of zeros", archive(ArchiveWithPackedBomb),
         "cannot load DATA\\title.ogg (1.0 GiB, over the 8 MiB limit for music)", true, true,
         false},
        {"sparse archive claiming a 1.5 GiB table",
         [](const GameFolder& folder) {
             std::vector<uint8_t> header(jka::kHeaderSize);
             jka::Put16(&header[0], jka::kMagic);
             jka::Put16(&header[2], jka::kWrittenVersion);
             jka::Put32(&header[4], uint32_t(3 * kGiB / 2));
             jka::Put32(&header[8], uint32_t(jka::kHeaderSize));
             jka::Put32(&header[12], uint32_t(jka::kHeaderSize));
             jka::Mask(header.data(), header.size(), 0, jka::DefaultKey());
             const fs::path path = folder.Path() / "DATA.jka";
             WriteBytes(path, header);
             fs::resize_file(path, 3 * kGiB / 2 + kMiB);
         },
         unreadable + "its table claims 1.5 GiB, over the 128 KiB limit", true, true, true},
        {"archive of garbage", archive([] {
             std::vector<uint8_t> bytes(4096);
             uint32_t seed = 17;
             for (uint8_t& b : bytes) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
             return bytes;
         }),
         unreadable + "not an archive of this game)", true, true, true},
        {"archive cut short", archive([] {
             std::vector<uint8_t> bytes = TitleArchive();
             bytes.resize(bytes.size() / 2);
             return bytes;
         }),
         unreadable + "cut short:", true, true, true},
        {"archive a FIFO", fifo("DATA.jka"), unreadable + "not a regular file but a FIFO)", true,
         true, true},
        {"archive a link to itself",
         [](const GameFolder& folder) {
             fs::create_symlink("DATA.jka", folder.Path() / "DATA.jka");
         },
         unreadable + "too many levels of symbolic links)", true, true, true},
    };
}

int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(HostileFiles, TheGameReachesItsTitleAtOnceWithTheFileMissing) {
    long intactPeakKiB = 0;
    for (const Case& c : HostileCases()) {
        SCOPED_TRACE(c.name);
        GameFolder folder;
        c.make(folder);
        const fs::path errors = folder.Path() / "stderr.txt";
        TitleReached seen;
        ASSERT_TRUE(RunToTitle(folder.Path(), errors, c.loadStoryText, seen))
            << "no title; stderr:\n"
            << ReadAll(errors);
        const std::string said = ReadAll(errors);
        if (c.line.empty()) {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(CountOf(said, c.line), 1) << said;
            EXPECT_EQ(CountOf(said, "\n"), 1) << said;
        }
        EXPECT_EQ(seen.titlePicture >= 0, c.titlePicture);
        EXPECT_EQ(seen.cursorSound >= 0, c.cursorSound);
        EXPECT_EQ(seen.musicPlaying != 0, c.music);
        const long grownKiB = seen.peakKiB - seen.startKiB;
        std::printf("[ %-44s ] %.3f s of processor time, %ld MiB resident at most\n", c.name,
                    seen.cpuSeconds, seen.peakKiB / 1024);
#if defined(__SANITIZE_ADDRESS__)
        // Under the sanitizers time and memory are theirs: only the behaviour is checked.
        (void)intactPeakKiB;
        (void)grownKiB;
#else
        EXPECT_LT(seen.cpuSeconds, kMaxStartSeconds);
        if (intactPeakKiB == 0) intactPeakKiB = grownKiB;
        EXPECT_LT(grownKiB, intactPeakKiB + kMaxExtraMemoryKiB);
        EXPECT_LT(seen.peakKiB, kMaxHeldKiB);
#endif
    }
}

}  // namespace
