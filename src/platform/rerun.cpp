#include "platform/rerun.h"

#include <algorithm>
#include <string>
#include <vector>

namespace rerun {
namespace {

enum class What : uint8_t { Load, Free, Sound, Music };

struct Entry {
    int frame = 0;
    What what = What::Load;
    backend::Kind kind = backend::Kind::Image;
    int handle = -1;
    std::string path;   // loads and music
    int playType = 0;   // music
    int64_t play = -1;  // a sound that sounds: its play id
    bool started = false;
};

struct Journal {
    bool active = false;
    bool silent = false;
    int frame = 0;
    std::vector<Entry> kept;    // entries of frames that stand
    std::vector<Entry> undone;  // entries of rewound frames, until taken again or dropped
    backend::Operations ops{};
    bool registered = false;
};

Journal& J() {
    static Journal journal;
    return journal;
}

void FreeForReal(backend::Kind kind, int handle) {
    const Journal& j = J();
    if (!j.registered) return;
    if (kind == backend::Kind::Image) {
        j.ops.freeImage(handle);
    } else {
        j.ops.freeSound(handle);
    }
}

// Undone entries that were not taken again: their sounds stop, their loads are freed; a free
// that was undone is simply not done (the restored state holds the handle again).
void DropUndone() {
    Journal& j = J();
    for (const Entry& e : j.undone) {
        switch (e.what) {
            case What::Load:
                FreeForReal(e.kind, e.handle);
                break;
            case What::Sound:
                if (e.started && e.play >= 0 && j.registered) j.ops.stopSound(e.play);
                break;
            case What::Music:
                if (e.started && j.registered) j.ops.stopMusic();
                break;
            case What::Free:
                break;
        }
    }
    j.undone.clear();
}

void StartLate() {
    Journal& j = J();
    for (Entry& e : j.kept) {
        if (e.started || !j.registered) continue;
        if (e.what == What::Sound) {
            e.play = j.ops.playSound(e.handle);
        } else if (e.what == What::Music) {
            j.ops.playMusic(e.path.c_str(), e.playType);
        } else {
            continue;
        }
        e.started = true;
    }
}

// The first undone entry that this request repeats: the same sound of the same frame, or (for a
// load) the same file of the same kind, whatever frame loaded it.
std::vector<Entry>::iterator FindUndone(What what, backend::Kind kind, int handle,
                                        const char* path) {
    Journal& j = J();
    return std::find_if(j.undone.begin(), j.undone.end(), [&](const Entry& e) {
        if (e.what != what) return false;
        switch (what) {
            case What::Load:
                return e.kind == kind && e.path == path;
            case What::Sound:
                return e.frame == j.frame && e.handle == handle;
            case What::Music:
                return e.frame == j.frame && e.path == path;
            case What::Free:
                return false;
        }
        return false;
    });
}

// Moves a repeated undone entry back among the kept ones, under the frame that now runs. A
// sound that only a silent run asked for starts once a run that is shown asks for it again.
void TakeBack(std::vector<Entry>::iterator undone) {
    Journal& j = J();
    Entry entry = std::move(*undone);
    j.undone.erase(undone);
    entry.frame = j.frame;
    if (!entry.started && !j.silent && j.registered) {
        if (entry.what == What::Sound) {
            entry.play = j.ops.playSound(entry.handle);
            entry.started = true;
        } else if (entry.what == What::Music) {
            j.ops.playMusic(entry.path.c_str(), entry.playType);
            entry.started = true;
        }
    }
    j.kept.push_back(std::move(entry));
}

}  // namespace

void Begin() {
    Journal& j = J();
    if (j.active) End();
    j.active = true;
    j.frame = 0;
}

void End() {
    Journal& j = J();
    if (!j.active) return;
    DropUndone();
    StartLate();
    for (const Entry& e : j.kept) {
        if (e.what == What::Free) FreeForReal(e.kind, e.handle);
    }
    j.kept.clear();
    j.active = false;
    j.silent = false;
}

void StartFrame(int frame) {
    J().frame = frame;
}

void SetSilent(bool silent) {
    J().silent = silent;
}

bool Silent() {
    return J().silent;
}

void Rewind(int frame) {
    Journal& j = J();
    auto later = std::stable_partition(j.kept.begin(), j.kept.end(),
                                       [frame](const Entry& e) { return e.frame < frame; });
    std::move(later, j.kept.end(), std::back_inserter(j.undone));
    j.kept.erase(later, j.kept.end());
}

void FinishRerun() {
    DropUndone();
    StartLate();
}

void Confirm(int frame) {
    Journal& j = J();
    auto later = std::stable_partition(j.kept.begin(), j.kept.end(), [frame](const Entry& e) {
        // Sounds not started yet wait for FinishRerun whatever their frame.
        return e.frame <= frame && (e.started || (e.what != What::Sound && e.what != What::Music));
    });
    for (auto e = j.kept.begin(); e != later; ++e) {
        if (e->what == What::Free) FreeForReal(e->kind, e->handle);
    }
    j.kept.erase(j.kept.begin(), later);
}

namespace backend {

void Register(const Operations& operations) {
    J().ops = operations;
    J().registered = true;
}

bool Silent() {
    return J().silent;
}

int TakeAgain(Kind kind, const char* path) {
    Journal& j = J();
    if (!j.active || !path) return -1;
    auto found = FindUndone(What::Load, kind, -1, path);
    if (found == j.undone.end()) return -1;
    const int handle = found->handle;
    TakeBack(found);
    return handle;
}

void NoteLoad(Kind kind, const char* path, int handle) {
    Journal& j = J();
    if (!j.active || handle < 0 || !path) return;
    Entry e;
    e.frame = j.frame;
    e.what = What::Load;
    e.kind = kind;
    e.handle = handle;
    e.path = path;
    j.kept.push_back(std::move(e));
}

bool HoldFree(Kind kind, int handle) {
    Journal& j = J();
    if (!j.active || handle < 0) return false;
    Entry e;
    e.frame = j.frame;
    e.what = What::Free;
    e.kind = kind;
    e.handle = handle;
    j.kept.push_back(std::move(e));
    return true;
}

bool PlaySound(int handle) {
    Journal& j = J();
    if (!j.active) return j.silent;
    auto found = FindUndone(What::Sound, Kind::Sound, handle, nullptr);
    if (found != j.undone.end()) {
        TakeBack(found);  // it sounds already, from the frame's first run
        return true;
    }
    Entry e;
    e.frame = j.frame;
    e.what = What::Sound;
    e.handle = handle;
    if (!j.silent && j.registered) {
        e.play = j.ops.playSound(handle);
        e.started = true;
    }
    j.kept.push_back(std::move(e));
    return true;
}

bool PlayMusic(const char* path, int playType) {
    Journal& j = J();
    if (!j.active) return j.silent;
    const char* name = path ? path : "";
    auto found = FindUndone(What::Music, Kind::Sound, -1, name);
    if (found != j.undone.end()) {
        TakeBack(found);
        return true;
    }
    Entry e;
    e.frame = j.frame;
    e.what = What::Music;
    e.path = name;
    e.playType = playType;
    if (!j.silent && j.registered) {
        j.ops.playMusic(name, playType);
        e.started = true;
    }
    j.kept.push_back(std::move(e));
    return true;
}

}  // namespace backend
}  // namespace rerun
