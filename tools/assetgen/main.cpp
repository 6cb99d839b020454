// assetgen ASSETS_DIR BUILD_DIR [--force]
//
// Builds BUILD_DIR/DATA/ from the manifest and sources in ASSETS_DIR: every picture (drawn with
// Cairo), every sound effect (synthesized) and every music track (rendered from its score and
// encoded as Ogg Vorbis). A key per file in BUILD_DIR/assetgen-stamps.txt lets an unchanged file
// be kept: a track is rendered again only when its score or the synthesizer changed, a picture
// or sound only when the generator itself changed. Also writes BUILD_DIR/contact_sheet.png, every
// picture with its name, for reviewing the set at a glance.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio_files.h"
#include "music.h"
#include "picture_kit.h"
#include "recipes.h"
#include "screenshot_sheet.h"

namespace fs = std::filesystem;

namespace {

// Turns the manifest's lines into entries, then main checks that each has a drawing, a sound
// recipe or a score before any file is generated. A stamp hashed from each entry's sources decides
// whether it becomes a job, and a pool of threads claims the jobs through one atomic counter. The
// entries, recipe maps and jobs are built on the main thread and must not grow or move while the
// threads run, as jobs and maps hold pointers. The thread that writes the last picture also draws
// the contact sheet from the files on disk. New stamps are saved only after the threads have
// joined without a failure.
struct Entry {
    std::string kind;  // png, wav, ogg
    std::string size;  // WxH, seconds, loop/once
    std::string name;
    std::string line;
    int width = 0, height = 0;
};

// Fails only when the file cannot be opened, and then leaves `out` as it was. An empty file is a
// success with an empty string.
bool ReadFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// The product wraps modulo 2^64 and the result depends on the order of the bytes. Empty data gives
// back `h`, so an earlier result passed as `h` continues a hash. Changing either constant changes
// every stamp and so regenerates every file once.
uint64_t Fnv(const std::string& data, uint64_t h = 1469598103934665603ull) {
    // Read as unsigned, so that a byte above 127 is not sign-extended into the high bits of the
    // hash.
    for (unsigned char c : data) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string Lower(std::string s) {
    // std::tolower is undefined for negative values other than EOF, hence the cast before the
    // call.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A line is a kind, a size and a name, where "png 34x40 hero 1.png" gives 34, 40 and "hero 1.png".
// Parsing stops at the first bad line with its number in `error`, and what was read before it
// stays in the vectors. Only a picture's size is checked here; the worker reads a sound's as a
// limit in seconds and a track's as "loop" or anything else.
bool ParseManifest(const std::string& text, std::vector<Entry>& entries,
                   std::vector<std::string>& aliases, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        ++n;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        Entry e;
        in >> e.kind;
        // A line of nothing but blanks gets past the empty test above; without this it would be
        // reported as having no name.
        if (e.kind.empty()) continue;
        if (e.kind == "alias") {
            std::string name;
            // An alias with no name is stored as an empty string, which main then refuses because
            // no entry has an empty name.
            std::getline(in >> std::ws, name);
            aliases.push_back(name);
            continue;
        }
        in >> e.size;
        // The rest of the line is the name, so it may contain spaces, and trailing ones belong to
        // it too.
        std::getline(in >> std::ws, e.name);
        e.line = line;
        if (e.name.empty()) {
            error = "manifest line " + std::to_string(n) + ": no name";
            return false;
        }
        if (e.kind == "png") {
            if (std::sscanf(e.size.c_str(), "%dx%d", &e.width, &e.height) != 2) {
                error = "manifest line " + std::to_string(n) + ": size WxH expected";
                return false;
            }
        } else if (e.kind != "wav" && e.kind != "ogg") {
            error = "manifest line " + std::to_string(n) + ": unknown kind " + e.kind;
            return false;
        }
        entries.push_back(e);
    }
    return true;
}

// A missing file gives an empty map, which makes every entry count as changed. Each line is split
// at its first tab: the stamp before it is plain hex, so the name after it can hold any other
// character of the line.
std::map<std::string, std::string> ReadStamps(const fs::path& path) {
    std::map<std::string, std::string> stamps;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) stamps[line.substr(tab + 1)] = line.substr(0, tab);
    }
    return stamps;
}

std::string Hex64(uint64_t v) {
    // Sixteen digits and the terminating null. The cast matches %llx on platforms where uint64_t
    // is unsigned long.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// One picture per cell, scaled to fit, with its name and size; see-through pixels on a
// checkerboard so the pictures read as they will in the game.
bool WriteContactSheet(const fs::path& dataDir, const std::vector<Entry>& entries,
                       const fs::path& out) {
    const int columns = 8, cellW = 200, cellH = 178, imgH = 150;
    std::vector<const Entry*> pictures;
    for (const Entry& e : entries)
        if (e.kind == "png") pictures.push_back(&e);
    // No pictures is a success, and no sheet is written.
    if (pictures.empty()) return true;
    // Rounded up so that a part-filled row is kept: 17 pictures give (17 + 7) / 8 = 3 rows.
    const int rows = int((pictures.size() + columns - 1) / columns);
    art::Canvas sheet(columns * cellW, rows * cellH);
    cairo_t* cr = sheet.cr();
    art::SetColor(cr, art::Hex(0x26232e));
    cairo_paint(cr);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Entry& e = *pictures[i];
        const int cx = int(i % columns) * cellW, cy = int(i / columns) * cellH;
        // Read back from the data folder and not drawn anew, so pictures kept from an earlier run
        // appear too. All of them must be on disk before this function is called.
        cairo_surface_t* img = cairo_image_surface_create_from_png((dataDir / e.name).c_str());
        // Cairo reports a failed load through the surface's status, not a null pointer, and the
        // surface is still released. One unreadable picture gives up the whole sheet.
        if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(img);
            return false;
        }
        const int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
        // Key colour to transparent, for display.
        cairo_surface_t* keyed = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        {
            // Cairo must finish pending drawing before its pixels are touched directly. Strides
            // count bytes, so the row offset is added before the cast to 32-bit pixels.
            cairo_surface_flush(img);
            const unsigned char* s = cairo_image_surface_get_data(img);
            unsigned char* d = cairo_image_surface_get_data(keyed);
            const int ss = cairo_image_surface_get_stride(img),
                      ds = cairo_image_surface_get_stride(keyed);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // The mask drops the top byte, which is undefined in a surface without alpha,
                    // so the comparison sees only the colour. Other pixels are then made fully
                    // opaque.
                    const uint32_t p = reinterpret_cast<const uint32_t*>(s + y * ss)[x] & 0xFFFFFF;
                    reinterpret_cast<uint32_t*>(d + y * ds)[x] =
                        p == 0xFA9632 ? 0 : (p | 0xFF000000u);
                }
            cairo_surface_mark_dirty(keyed);
        }
        // At most four times enlarged and otherwise fitted to 190x144. A 34x40 picture gets min(4,
        // 5.59, 3.6) = 3.6 and covers 122.4x144; an 800x600 one gets 0.2375 and covers 190x142.5.
        const double scale = std::min({4.0, double(cellW - 10) / w, double(imgH - 6) / h});
        const double dw = w * scale, dh = h * scale;
        const double ox = cx + (cellW - dw) / 2, oy = cy + 4 + (imgH - 6 - dh) / 2;
        // checkerboard behind the picture
        cairo_save(cr);
        cairo_rectangle(cr, ox, oy, dw, dh);
        cairo_clip(cr);
        // The loops run past the picture's edge so that fractional sizes are covered, and the clip
        // cuts off the overhang.
        for (int yy = 0; yy < int(dh) + 8; yy += 8)
            for (int xx = 0; xx < int(dw) + 8; xx += 8) {
                art::SetColor(cr, ((xx + yy) / 8) % 2 ? art::Hex(0x6a6a72) : art::Hex(0x8a8a92));
                cairo_rectangle(cr, ox + xx, oy + yy, 8, 8);
                cairo_fill(cr);
            }
        // Only now, since the checkerboard is laid out in sheet units and would be scaled as well.
        // The restore below removes the clip and the scale before the caption is drawn.
        cairo_translate(cr, ox, oy);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, keyed, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr),
                                 scale >= 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(keyed);
        cairo_surface_destroy(img);
        art::Text(cr, e.name + "  " + std::to_string(w) + "x" + std::to_string(h), cx + cellW / 2.0,
                  cy + cellH - 10, 11, art::Hex(0xf0f0f0), art::Align::Center, false);
    }
    return sheet.WritePng(out.string(), art::Edge::Opaque);
}

}  // namespace

// The reviewing modes are tried first and return without building anything. A build returns 2 for
// missing arguments, 1 for any failure and 0 otherwise.
int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--sheet") return WriteScreenshotSheet(argc, argv);
    // assetgen --lengths SCORE...: the length of every voice of each score, for composing.
    if (argc > 1 && std::string(argv[1]) == "--lengths") {
        // A score that cannot be read or parsed is reported and passed over; the exit status stays
        // 0.
        for (int i = 2; i < argc; ++i) {
            std::string text, err;
            Score score;
            if (!ReadFile(argv[i], text) || !ParseScore(text, score, err)) {
                std::printf("%s: %s\n", argv[i], err.c_str());
                continue;
            }
            // A bar is counted as four beats, so 32 beats print as 8 bars.
            std::printf("%s: %.1f s, %.0f bars\n", argv[i], score.LengthSeconds(),
                        score.LengthBeats() / 4);
            for (const Voice& v : score.voices)
                std::printf("  %-6s %6.2f bars%s\n", v.settings.name.c_str(), v.lengthBeats / 4,
                            v.lengthBeats == score.LengthBeats() ? "" : "   <-- short");
        }
        return 0;
    }
    // assetgen --stats SCORE...: loudness over time and the jump at the loop point, for checking
    // a track without listening to it.
    if (argc > 2 && std::string(argv[1]) == "--stats") {
        for (int i = 2; i < argc; ++i) {
            std::string text, err;
            Score score;
            if (!ReadFile(argv[i], text) || !ParseScore(text, score, err)) continue;
            const std::vector<float> pcm = RenderScore(score, true);
            // The samples are interleaved left and right, two per frame. The figures below use
            // index 2 * f, so they measure the left channel only.
            const size_t frames = pcm.size() / 2;
            std::printf("%s: %.1f s; rms per 4 s:", argv[i], frames / double(kSampleRate));
            for (size_t start = 0; start < frames; start += 4 * kSampleRate) {
                double sum = 0;
                size_t n = 0;
                // The last window may be shorter than four seconds, so the mean is taken over the
                // `n` frames really summed.
                for (size_t f = start; f < std::min(frames, start + 4 * kSampleRate); ++f, ++n)
                    sum += pcm[2 * f] * pcm[2 * f];
                std::printf(" %.2f", std::sqrt(sum / std::max<size_t>(1, n)));
            }
            std::vector<float> steps;
            for (size_t f = 1; f < frames; ++f)
                steps.push_back(std::fabs(pcm[2 * f] - pcm[2 * f - 2]));
            std::sort(steps.begin(), steps.end());
            // The step heard when the last frame is followed by the first. It is printed beside
            // the 99.9th percentile of the track's own steps (index 9990 of 10000 sorted ones): a
            // seam far above that is likely to click.
            const float seam = std::fabs(pcm[0] - pcm[2 * (frames - 1)]);
            std::printf("\n  step at the loop point %.4f; 99.9th percentile step %.4f\n", seam,
                        steps[size_t(steps.size() * 0.999)]);
        }
        return 0;
    }
    // assetgen --crop IN.png X Y W H SCALE OUT.png: a part of a picture, for reviewing the sheet.
    if (argc == 9 && std::string(argv[1]) == "--crop") {
        cairo_surface_t* in = cairo_image_surface_create_from_png(argv[2]);
        const double scale = std::atof(argv[7]);
        art::Canvas out(int(std::atoi(argv[5]) * scale), int(std::atoi(argv[6]) * scale));
        // Scaled before the source is set, so that the offsets count in pixels of the input; they
        // are negative to bring (X, Y) to the origin. With 200 178 200 178 2 the output is 400x356
        // and shows the sheet's second cell of the second row.
        cairo_scale(out.cr(), scale, scale);
        cairo_set_source_surface(out.cr(), in, -std::atoi(argv[3]), -std::atoi(argv[4]));
        cairo_pattern_set_filter(cairo_get_source(out.cr()), CAIRO_FILTER_NEAREST);
        cairo_paint(out.cr());
        cairo_surface_destroy(in);
        return out.WritePng(argv[8], art::Edge::Opaque) ? 0 : 1;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: assetgen ASSETS_DIR BUILD_DIR [--force]\n");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    const fs::path assets = argv[1], build = argv[2];
    const bool force = argc > 3 && std::string(argv[3]) == "--force";
    const fs::path data = build / "DATA";
    fs::create_directories(data);

    std::string manifestText, error;
    if (!ReadFile(assets / "manifest.txt", manifestText)) {
        std::fprintf(stderr, "assetgen: cannot read %s\n", (assets / "manifest.txt").c_str());
        return 1;
    }
    std::vector<Entry> entries;
    std::vector<std::string> aliases;
    if (!ParseManifest(manifestText, entries, aliases, error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }

    std::vector<PictureRecipe> pictureList;
    AddFighterPictures(pictureList);
    AddPortraitPictures(pictureList);
    AddScreenPictures(pictureList);
    AddBattlePictures(pictureList);
    AddFieldPictures(pictureList);
    AddPaintedFieldPictures(pictureList);
    AddPaintedStoryPictures(pictureList);
    std::vector<SoundRecipe> soundList;
    AddSoundRecipes(soundList);
    // Filled only once the lists are complete, because a growing vector would move the recipes
    // these pointers refer to. If two recipes share a name, the later one is used.
    std::map<std::string, const PictureRecipe*> pictures;
    for (const auto& p : pictureList) pictures[p.name] = &p;
    std::map<std::string, const SoundRecipe*> sounds;
    for (const auto& s : soundList) sounds[s.name] = &s;

    // Aliases must resolve, without regard to case, to exactly one generated file.
    for (const std::string& alias : aliases) {
        // Two entries whose names differ only in case make an alias to them ambiguous, and it is
        // refused just like one that matches nothing.
        const int matches = int(std::count_if(entries.begin(), entries.end(), [&](const Entry& e) {
            return Lower(e.name) == Lower(alias);
        }));
        if (matches != 1) {
            std::fprintf(stderr, "assetgen: alias %s matches %d files\n", alias.c_str(), matches);
            return 1;
        }
    }

    std::string self;
    ReadFile("/proc/self/exe", self);
    // Hashing the running program means that any rebuild that changes the binary regenerates the
    // pictures and sounds.
    const uint64_t generatorHash = Fnv(self);
    const fs::path stampPath = build / "assetgen-stamps.txt";
    const std::map<std::string, std::string> oldStamps = ReadStamps(stampPath);
    std::map<std::string, std::string> newStamps;

    // The score is parsed once, while jobs are chosen, and kept here for both the cost and the
    // rendering. `entry` points into `entries`.
    struct Job {
        const Entry* entry;
        Score score;      // ogg only
        double cost = 0;  // a guess at the work, for the order
    };
    std::vector<Job> jobs;
    for (const Entry& e : entries) {
        // The key starts with the whole manifest line, so an edited size also regenerates the
        // file.
        std::string key = e.line;
        Job job{&e, {}, 0};
        if (e.kind == "ogg") {
            const fs::path scorePath =
                assets / "music" / (fs::path(e.name).stem().string() + ".mml");
            std::string text, err;
            if (!ReadFile(scorePath, text)) {
                std::fprintf(stderr, "assetgen: no score %s\n", scorePath.c_str());
                return 1;
            }
            if (!ParseScore(text, job.score, err)) {
                std::fprintf(stderr, "assetgen: %s score, %s\n", e.name.c_str(), err.c_str());
                return 1;
            }
            // The generator's hash is left out so that a change to a drawing does not render the
            // music again. In return, a change to the synthesizer or to the encoding quality below
            // reaches kept tracks only with a new kSynthVersion or --force.
            key += text;
            key += kSynthVersion;
            // A track takes a second or two to render, about in proportion to its length and
            // its voices; the pictures and sounds together take less than one.
            job.cost = 1000.0 * job.score.LengthSeconds() * double(job.score.voices.size());
        } else {
            if (e.kind == "png" && !pictures.count(e.name)) {
                std::fprintf(stderr, "assetgen: no drawing for %s\n", e.name.c_str());
                return 1;
            }
            if (e.kind == "wav" && !sounds.count(e.name)) {
                std::fprintf(stderr, "assetgen: no sound recipe for %s\n", e.name.c_str());
                return 1;
            }
            key += Hex64(generatorHash);
            // Pictures before everything: the contact sheet waits for them and is then drawn
            // while the music renders.
            job.cost = e.kind == "png" ? 1e12 : 1.0;
        }
        const std::string stamp = Hex64(Fnv(key));
        // Recorded for kept files as well, since the stamp file is rewritten whole; entries gone
        // from the manifest drop out of it.
        newStamps[e.name] = stamp;
        auto old = oldStamps.find(e.name);
        // A kept file is only tested for existence; its contents are not compared with anything.
        if (force || old == oldStamps.end() || old->second != stamp || !fs::exists(data / e.name))
            jobs.push_back(std::move(job));
    }
    // Biggest work first, so that the threads finish together.
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const Job& a, const Job& b) { return a.cost > b.cost; });

    const fs::path sheet = build / "contact_sheet.png";
    std::atomic<size_t> picturesLeft{size_t(std::count_if(
        jobs.begin(), jobs.end(), [](const Job& j) { return j.entry->kind == "png"; }))};
    const bool sheetWanted = picturesLeft > 0 || !fs::exists(sheet);
    std::atomic<size_t> next{0};
    std::atomic<int> failures{0};
    std::mutex logMutex;
    // The lock keeps messages from different threads apart. A failure is counted but stops no
    // other job.
    auto fail = [&](const std::string& what) {
        std::lock_guard<std::mutex> lock(logMutex);
        std::fprintf(stderr, "assetgen: %s\n", what.c_str());
        ++failures;
    };
    // Whichever thread finishes the last picture draws the sheet of them all.
    auto sheetWhenPicturesDone = [&]() {
        if (sheetWanted && !WriteContactSheet(data, entries, sheet))
            fail("cannot write the contact sheet");
    };
    auto worker = [&]() {
        // The atomic increment hands each index to one thread only. With 5 jobs, indices 0 to 4
        // are claimed once each, and a thread that draws 5 or more leaves.
        for (size_t j; (j = next++) < jobs.size();) {
            const Entry& e = *jobs[j].entry;
            const std::string path = (data / e.name).string();
            if (e.kind == "png") {
                const PictureRecipe& recipe = *pictures.at(e.name);
                art::Canvas canvas(e.width, e.height);
                recipe.draw(canvas);
                // The title picture is shown by the first frame: it is stored uncompressed.
                const bool stored = e.name == "title.png";
                if (!canvas.WritePng(path, recipe.edge, stored)) fail("cannot write " + path);
                // Counted down after the file is written, because the sheet reads it back, and
                // even after a failed write, or the count would never reach zero. The atomic
                // decrement lets exactly one thread see 0.
                if (--picturesLeft == 0) sheetWhenPicturesDone();
            } else if (e.kind == "wav") {
                std::vector<float> samples = sounds.at(e.name)->make();
                const double seconds = double(samples.size()) / kSampleRate;
                const double limit = std::atof(e.size.c_str());
                float peak = 0;
                for (float s : samples) peak = std::max(peak, std::fabs(s));
                // A sound that is too long or too loud is still written below, but the failure
                // keeps the new stamps from being saved. The small margin absorbs rounding in the
                // division.
                if (seconds > limit + 1e-9) fail(e.name + " is longer than its " + e.size + " s");
                if (peak > 1.0f) fail(e.name + " clips");
                if (!WriteWav(path, samples)) fail("cannot write " + path);
            } else {
                const Score& score = jobs[j].score;
                const bool loop = e.size == "loop";
                if (loop && score.LengthSeconds() < 40.0)
                    fail(e.name + " loops after " + std::to_string(score.LengthSeconds()) +
                         " s, under 40 s");
                // Voices of uneven length are only noted, so this takes the log lock itself
                // instead of calling `fail`, which would count a failure. Voices without any
                // length are passed over.
                for (const Voice& v : score.voices)
                    if (std::fabs(v.lengthBeats - score.LengthBeats()) > 1e-6 &&
                        v.lengthBeats > 0) {
                        std::lock_guard<std::mutex> lock(logMutex);
                        std::fprintf(stderr, "assetgen: note: %s voice %s is %.2f beats of %.2f\n",
                                     e.name.c_str(), v.settings.name.c_str(), v.lengthBeats,
                                     score.LengthBeats());
                    }
                if (!WriteOggVorbis(path, RenderScore(score, loop), 0.45f))
                    fail("cannot write " + path);
            }
        }
    };
    // With no picture queued no worker would ever bring the count to zero, so a missing sheet is
    // drawn here. It has to come before the threads start: later, this test could see a zero
    // reached by a worker and draw the sheet twice.
    if (picturesLeft == 0) sheetWhenPicturesDone();
    // hardware_concurrency may return 0 when the number is unknown. At least two threads let music
    // render while another draws the sheet.
    const unsigned threads = std::max(2u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    // The workers use main's locals by reference, so all must have ended before the failures are
    // read and main returns.
    for (auto& t : pool) t.join();
    // The old stamps stay in place, so a file whose key changed is generated again next time, even
    // if it succeeded in this run.
    if (failures > 0) return 1;

    {
        std::ofstream out(stampPath);
        for (const auto& [name, stamp] : newStamps) out << stamp << '\t' << name << '\n';
    }
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The difference between the two counts is the number of files kept.
    std::printf("assetgen: %zu of %zu files generated in %.1f s\n", jobs.size(), entries.size(),
                secs);
    return 0;
}
