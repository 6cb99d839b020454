// The scripted backend behind platform.h (see headless.h): the platform operations.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "archive/files.h"
#include "platform/display_options.h"
#include "platform/headless/state.h"
#include "platform/overlay.h"
#include "platform/platform.h"
#include "platform/rerun.h"

namespace headless {

// Carries out the platform calls without a window: it logs them, keeps their effects in the shared
// state S() and reads input from scripted key and pad data. Loads, frees, sounds and music first
// ask rerun::backend, which may answer or hold them back; the functions ending in Now, and
// StartMusic, do the work directly and are also registered with it as callbacks. Drawing goes to
// the log and then through Paint, which draws on a canvas only when the frame is rendered or keeps
// the drawing for later. InitPlatform must come first for the callbacks to be in place.
void ReportMissing(const char* what, const char* path, const std::string& why) {
    if (!S().quiet) {
        std::fprintf(stderr, "skyduel: cannot load %s \"%s\" (%s)\n", what, path, why.c_str());
    }
}

namespace {

// Whether the file is there within its budget, as the window backend would read it; the
// pictures themselves are decoded only for screenshots.
bool Loadable(const char* what, const char* path, const gamefiles::FileBudget& budget) {
    // This reason stays in place for a null path, because the file check that could replace it is
    // then not run.
    std::string why = "no name";
    if (path && gamefiles::GameFileExists(path, budget, &why)) return true;
    ReportMissing(what, path ? path : "", why);
    return false;
}

}  // namespace
}  // namespace headless

// --- platform.h ----------------------------------------------------------------------------

using headless::Call;
using headless::CallKind;
using headless::S;

namespace headless {

namespace {

// The handle itself serves as the identity of the play, so StopForJournal can turn it back into a
// sound path.
int64_t PlayForJournal(int handle) {
    PlayNow(handle);
    return handle;
}

// No sound is really playing here, so stopping one is just a log entry.
void StopForJournal(int64_t play) {
    if (!S().logOn) return;
    Call call = MakeCall(CallKind::StopSound, int(play));
    call.text = SoundPath(int(play));
    Log(std::move(call));
}

void MusicForJournal(const char* path, int playType) {
    StartMusic(path, playType);
}

}  // namespace
}  // namespace headless

int InitPlatform() {
    S().running = true;
    // These callbacks bypass the rerun checks in FreeImage, PlaySoundHandle and the like;
    // registering those public functions instead would send the calls back into rerun::backend.
    rerun::backend::Register({headless::FreeImageNow, headless::FreeSoundNow,
                              headless::PlayForJournal, headless::StopForJournal,
                              headless::MusicForJournal, headless::StopMusicNow});
    return 0;
}

// The canvas goes, but the image and sound tables and the log are not cleared here.
void ShutdownPlatform() {
    S().running = false;
    headless::DropCanvas();
}

void ChangeWindowMode(bool windowed) {
    S().windowed = windowed;
}
void SetGraphicsMode(int, int, int, int) {}
void SetWindowTitle(const char* title) {
    S().title = title ? title : "";
}
void SetWindowIcon(int iconId) {
    S().iconId = iconId;
}
void SetLogOutput(bool on) {
    gamefiles::SetLogOutput(on);
}

void ClearDebugText() {}
void SelectBackBuffer() {}

void ClearBackBuffer() {
    headless::Log(headless::MakeCall(CallKind::Clear));
    headless::KeepFrom();
    headless::BeginRenderedFrame();
}

// The overlay is drawn first so that it belongs to the frame being presented. The counters are
// reset before the frame is finished, and the hook runs last, when it can look at a completed
// frame.
void PresentFrame() {
    overlay::DrawOverlay();
    auto& s = S();
    headless::Log(headless::MakeCall(CallKind::Present));
    s.presented += 1;
    if (!s.clearedSincePresent) headless::RenderKeptFrame(s.presented);
    // Counts a frame as held when the game presented it with neither a clear nor a drawing since
    // the last one.
    if (!s.clearedSincePresent && s.drawsSincePresent == 0) ++s.heldFrames;
    s.clearedSincePresent = false;
    s.drawsSincePresent = 0;
    headless::FinishRenderedFrame(s.presented);
    if (s.frameHook) s.frameHook(s.presented);
}

void SetArchiveExtension(const char* extension) {
    gamefiles::SetArchiveExtension(extension ? extension : "");
}

// Affects pictures loaded from now on, since LoadImageFile copies the colour into each entry. The
// casts keep the low eight bits.
void SetTransparentColor(int red, int green, int blue) {
    auto& s = S();
    s.useTransparent = true;
    s.tRed = uint8_t(red);
    s.tGreen = uint8_t(green);
    s.tBlue = uint8_t(blue);
}

int LoadImageFile(const char* path) {
    auto& s = S();
    // A picture that rerun::backend already has for this path is given back under its old handle,
    // with no new entry and no file check.
    const int again = rerun::backend::TakeAgain(rerun::backend::Kind::Image, path);
    if (again >= 0) return again;
    if (!headless::Loadable("picture", path, gamefiles::kPictureFile)) return -1;
    s.images.push_back({path, s.useTransparent, s.tRed, s.tGreen, s.tBlue, -1, false});
    // The handle is the index of the new entry. Entries are emptied but not erased when freed, so
    // handles given out earlier keep their meaning.
    const int handle = int(s.images.size()) - 1;
    rerun::backend::NoteLoad(rerun::backend::Kind::Image, path, handle);
    return handle;
}

void FreeImage(int handle) {
    // When the free is held back, the entry stays valid until FreeImageNow is called for it.
    if (rerun::backend::HoldFree(rerun::backend::Kind::Image, handle)) return;
    headless::FreeImageNow(handle);
}

void headless::FreeImageNow(int handle) {
    auto& s = S();
    if (!headless::ValidImage(handle)) return;
    headless::ImageEntry& image = s.images[handle];
    // The canvas copy must be released before the entry is reset, because the reset loses
    // canvasHandle. An invalid or already freed handle has returned above.
    if (s.canvas && image.canvasHandle >= 0) s.canvas->FreeImage(image.canvasHandle);
    image = headless::ImageEntry{};
}

namespace {

void LogImage(CallKind kind, int handle, int x, int y, int x2 = 0, int y2 = 0, double angle = 0) {
    // Log makes the same test, but checking here avoids building the call and copying the path for
    // nothing.
    if (!S().logOn || rerun::backend::Silent()) return;
    Call call = headless::MakeCall(kind, handle, x, y, x2, y2);
    call.angle = angle;
    call.text = headless::ImagePath(handle);
    headless::Log(std::move(call));
}

// Draws on the canvas when this frame is rendered; when screenshots are asked for, also keeps
// the drawing, so that a frame presented again without being cleared (a paused battle) can be
// rendered later from what the last cleared frame drew.
template <typename Draw>
void Paint(Draw draw) {
    auto& s = S();
    // A frame run again in silence draws nothing (platform/rerun.h).
    if (rerun::backend::Silent()) return;
    // Counted even when nothing is rendered, because PresentFrame uses the number to detect held
    // frames.
    ++s.drawsSincePresent;
    if (!s.rendering && s.screenshots.empty()) return;
    // Drawing comes before keeping: the line below moves the function away, and it could not be
    // called afterwards.
    if (s.rendering) draw();
    if (!s.screenshots.empty()) s.keptDraws.emplace_back(std::move(draw));
}

}  // namespace

void DrawImageAt(int x, int y, int handle, bool transparent) {
    LogImage(CallKind::DrawImage, handle, x, y);
    // The arguments are captured by value because a kept drawing may run after this call has
    // returned. The canvas image is looked up when the drawing runs.
    Paint([=] { S().canvas->DrawImage(x, y, headless::CanvasImage(handle), transparent, false); });
}

void DrawImageMirrored(int x, int y, int handle, bool transparent) {
    LogImage(CallKind::DrawMirrored, handle, x, y);
    Paint([=] { S().canvas->DrawImage(x, y, headless::CanvasImage(handle), transparent, true); });
}

void DrawImageStretched(int x1, int y1, int x2, int y2, int handle, bool transparent) {
    LogImage(CallKind::DrawStretched, handle, x1, y1, x2, y2);
    Paint([=] {
        S().canvas->DrawImageStretched(x1, y1, x2, y2, headless::CanvasImage(handle), transparent);
    });
}

void DrawImageRotated(int cx, int cy, double scale, double angle, int handle, bool transparent,
                      bool flipped) {
    // The log keeps the centre and the angle; scale, flip and transparency reach only the canvas.
    LogImage(CallKind::DrawRotated, handle, cx, cy, 0, 0, angle);
    Paint([=] {
        S().canvas->DrawImageRotated(cx, cy, scale, angle, headless::CanvasImage(handle),
                                     transparent, flipped);
    });
}

uint32_t MakeColor(int red, int green, int blue) {
    return sdlrender::PackColor(red, green, blue);
}

void DrawRect(int x1, int y1, int x2, int y2, uint32_t color, bool filled) {
    Call call = headless::MakeCall(CallKind::DrawRect, -1, x1, y1, x2, y2);
    call.color = color;
    call.filled = filled;
    headless::Log(std::move(call));
    Paint([=] { S().canvas->DrawRect(x1, y1, x2, y2, color, filled); });
}

void DrawCircle(int x, int y, int radius, uint32_t color, bool filled) {
    // The radius is logged in x2.
    Call call = headless::MakeCall(CallKind::DrawCircle, -1, x, y, radius);
    call.color = color;
    call.filled = filled;
    headless::Log(std::move(call));
    Paint([=] { S().canvas->DrawCircle(x, y, radius, color, filled); });
}

// The state changes before the call is logged, so Log stamps the entry with the new, clamped level
// while y holds the level as given: 300 is logged with y 300 and level 255.
void SetBlendMode(int mode, int level) {
    auto& s = S();
    s.blendMode = mode;
    s.blendLevel = std::clamp(level, 0, 255);
    // A negative level draws nothing at all; 0 is the nearest the clamped level gets.
    headless::Log(headless::MakeCall(CallKind::Blend, -1, mode, level));
    // Goes through Paint so that a kept frame replays its blend changes in order with its
    // drawings.
    Paint([mode, level = s.blendLevel] { S().canvas->SetBlend(mode, level); });
}

void DrawText(int x, int y, const char* text, uint32_t color, uint32_t edgeColor) {
    Call call = headless::MakeCall(CallKind::Text, -1, x, y);
    call.color = color;
    call.text = text ? text : "";
    // Logged as a copy, because the text is needed again below. The drawing captures that string
    // rather than the caller's pointer, which may be gone when a kept drawing runs.
    headless::Log(call);
    Paint([=, text = call.text] { S().canvas->DrawText(x, y, text, color, edgeColor, -1); });
}

void DrawTextWithFont(int x, int y, const char* text, uint32_t color, int font, uint32_t edgeColor,
                      bool /*vertical*/) {
    Call call = headless::MakeCall(CallKind::TextWithFont, font, x, y);
    call.color = color;
    call.text = text ? text : "";
    headless::Log(call);
    Paint([=, text = call.text] {
        int canvasFont = headless::CanvasFont(font);
        // A canvas font below -1 means that the text is logged but not drawn; -1 is the value
        // DrawText passes.
        if (canvasFont >= -1) S().canvas->DrawText(x, y, text, color, edgeColor, canvasFont);
    });
}

int CreateFontToHandle(const char*, int size, int, int, int, int, bool) {
    auto& s = S();
    // A size of zero or less becomes 16. The name and the other arguments are ignored, and the
    // handle is the index of the new entry.
    s.fonts.push_back({size > 0 ? size : 16, -1});
    return int(s.fonts.size()) - 1;
}

void SetDefaultFontSize(int size) {
    S().defaultFontSize = size;
    Paint([size] { S().canvas->SetDefaultFontSize(size); });
}

int LoadSoundFile(const char* path, int) {
    auto& s = S();
    const int again = rerun::backend::TakeAgain(rerun::backend::Kind::Sound, path);
    if (again >= 0) return again;
    if (!headless::Loadable("sound", path, gamefiles::kSoundFile)) return -1;
    // The path is the whole entry: FreeSoundNow clears it, and ValidSound then rejects the handle.
    s.sounds.push_back(path);
    const int handle = int(s.sounds.size()) - 1;
    rerun::backend::NoteLoad(rerun::backend::Kind::Sound, path, handle);
    return handle;
}

void FreeSound(int handle) {
    if (rerun::backend::HoldFree(rerun::backend::Kind::Sound, handle)) return;
    headless::FreeSoundNow(handle);
}

void headless::FreeSoundNow(int handle) {
    if (headless::ValidSound(handle)) S().sounds[handle].clear();
}

void PlaySoundHandle(int handle, int, bool) {
    if (rerun::backend::PlaySound(handle)) return;
    headless::PlayNow(handle);
}

void headless::PlayNow(int handle) {
    // Playing has no effect other than the log entry, so nothing is done when logging is off.
    if (!S().logOn) return;
    Call call = headless::MakeCall(CallKind::PlaySound, handle);
    call.text = headless::SoundPath(handle);
    headless::Log(std::move(call));
}

void headless::StopMusicNow() {
    headless::Log(headless::MakeCall(CallKind::StopMusic));
    S().music.clear();
}

int PlayMusicFile(const char* path, int playType) {
    // When rerun::backend takes the call, 0 is returned without checking the file here.
    if (rerun::backend::PlayMusic(path, playType)) return 0;
    return headless::StartMusic(path, playType);
}

// The attempt is logged before the file is checked, so music that cannot be loaded still appears
// in the log. A failed load also clears the music that was set before. The play type is logged in
// the handle field.
int headless::StartMusic(const char* path, int playType) {
    auto& s = S();
    Call call = headless::MakeCall(CallKind::PlayMusic, playType);
    call.text = path ? path : "";
    headless::Log(call);
    if (!headless::Loadable("music", path, gamefiles::kMusicFile)) {
        s.music.clear();
        return -1;
    }
    s.music = path;
    s.musicLoops = playType == kPlayLoop;
    return 0;
}

void StopMusicPlayback() {
    // A frame run again in silence must not clear the music that is set.
    if (rerun::backend::Silent()) return;
    headless::StopMusicNow();
}

uint32_t ReadPadState(int source) {
    auto& s = S();
    int frame = headless::CurrentFrame();
    if (source == kPadKeyboard || source == kPadKeyboard2) {
        return s.held.At(frame).keyboardBits[source == kPadKeyboard ? 0 : 1];
    }
    // The range check protects the index source - 1. With one joypad connected, source 2 reads as
    // no buttons held.
    if (source < 1 || source > 2 || source > headless::JoypadsNow()) return 0;
    return s.held.At(frame).padBits[source - 1];
}

int IsKeyDown(int scanCode) {
    using headless::Key;
    switch (scanCode) {
        case kKeyEscape:
            return headless::KeyHeld(Key::Escape);
        case kKeyQ:
            return headless::KeyHeld(Key::Q);
        case kKeyW:
            return headless::KeyHeld(Key::W);
        case kKeyLeftShift:
            return headless::KeyHeld(Key::LShift);
        case kKeyF1:
            return headless::KeyHeld(Key::F1);
        case kKeyF3:
            return headless::KeyHeld(Key::F3);
        case kKeyEnter:
            // With Alt held, Enter is the window's full-screen switch, as in the window.
            if (headless::KeyHeld(Key::LAlt) || headless::KeyHeld(Key::RAlt)) return 0;
            // Both Enter keys count as the same key.
            return headless::KeyHeld(Key::Enter) || headless::KeyHeld(Key::KeypadEnter);
        case kKeyO:
            return headless::KeyHeld(Key::O);
        case kKeyT:
            return headless::KeyHeld(Key::T);
        case kKeyN:
            return headless::KeyHeld(Key::N);
    }
    // The digit keys 1..9 (training's keys).
    if (scanCode >= kKeyDigit1 && scanCode < kKeyDigit1 + 9) {
        // Relies on the digit keys following one another in GameKey: kKeyDigit1 + 2 becomes Digit1
        // + 2.
        return headless::KeyHeld(Key(int(Key::Digit1) + scanCode - kKeyDigit1));
    }
    return 0;
}

void SetKeyboardBindings(const KeyboardBindings& bindings) {
    S().bindings = bindings;
}
KeyboardBindings CurrentKeyboardBindings() {
    return S().bindings;
}

// Other numbers are ignored here, and CurrentPadButtonOrder answers them with
// kUnchangedPadButtons.
void SetPadButtonOrder(int joypad, const PadButtonOrder& order) {
    if (joypad == kPadJoypad1 || joypad == kPadJoypad2) S().padOrder[joypad - 1] = order;
}

PadButtonOrder CurrentPadButtonOrder(int joypad) {
    if (joypad != kPadJoypad1 && joypad != kPadJoypad2) return kUnchangedPadButtons;
    return S().padOrder[joypad - 1];
}

// The first key, in GameKey order, that is held in this frame and was not in the one before.
GameKey ReadKeyPressed(GameKey after) {
    const int frame = headless::CurrentFrame();
    // Passing the key just returned as `after` gives the next one pressed in the same frame, so a
    // caller can collect several keys until None comes back.
    for (size_t i = size_t(after) + 1; i < size_t(GameKey::Count); ++i) {
        const GameKey key = GameKey(i);
        if (headless::KeyHeld(key, frame) && !headless::KeyHeld(key, frame - 1)) return key;
    }
    return GameKey::None;
}

void SetSoundVolumes(int musicPercent, int effectsPercent) {
    // Out-of-range percentages are pulled in: 120 is kept as 100 and -5 as 0.
    S().musicVolume = std::clamp(musicPercent, 0, 100);
    S().effectsVolume = std::clamp(effectsPercent, 0, 100);
}

void PauseSound(bool paused) {
    S().soundPauses.emplace_back(headless::CurrentFrame(), paused);
}

void SetIntegerScale(bool on) {
    S().integerScale = on;
}

// The scripted backend has no mute key to hold back.
void SetTyping(bool) {}

int CountJoypads() {
    return headless::JoypadsNow();
}

// Takes the value from the first source that has one: the queue, which is used up, then the cycle,
// which repeats, then the window generator if seeded, then the backend's own. Every draw is
// counted, whatever its source.
int RandomUpTo(int n) {
    auto& s = S();
    s.draws += 1;
    // A negative n leaves a range of 1, so queued and cycled values then give 0.
    int range = n < 0 ? 1 : n + 1;
    if (s.queuedNext < s.queued.size()) {
        int value = s.queued[s.queuedNext++];
        // The second step makes the remainder of a negative value positive: with n = 5 the range
        // is 6, so -1 gives 5 and 7 gives 1.
        return ((value % range) + range) % range;
    }
    if (!s.cycle.empty()) {
        int value = s.cycle[s.cycleNext];
        s.cycleNext = (s.cycleNext + 1) % s.cycle.size();
        return ((value % range) + range) % range;
    }
    if (s.windowRandom) return s.windowRandom->UpTo(n);
    return s.random.UpTo(n);
}

// words[2]: where the queued and cycled values stand; words[3]: 1 while the scripted backend's
// own generator draws (a recording's window generator keeps the window's layout).
RandomState SaveRandomState() {
    auto& s = S();
    const uint64_t generator =
        s.windowRandom ? s.windowRandom->State() : s.random.generator.State();
    // Two positions share one word, the queue's in the upper half: queue 3 and cycle 2 give
    // 0x300000002. The inner cast keeps the cycle's position out of the upper half.
    const uint64_t positions = (uint64_t(s.queuedNext) << 32) | uint64_t(uint32_t(s.cycleNext));
    return {{generator, s.draws, positions, s.windowRandom ? 0u : 1u}};
}

void LoadRandomState(const RandomState& state) {
    auto& s = S();
    // The state goes to whichever generator is in use now; words[3] is not consulted, so it must
    // have been saved with the same kind of generator.
    if (s.windowRandom) {
        s.windowRandom->SetState(state.words[0]);
    } else {
        s.random.generator.SetState(state.words[0]);
    }
    s.draws = state.words[1];
    // A position past the end becomes the end, which means an exhausted queue: 5 with three queued
    // values becomes 3.
    s.queuedNext = std::min(size_t(state.words[2] >> 32), s.queued.size());
    const size_t cycle = size_t(uint32_t(state.words[2]));
    // The position is wrapped to the present cycle, so 7 in a cycle of three becomes 1. The test
    // for an empty cycle avoids a division by zero.
    s.cycleNext = s.cycle.empty() ? 0 : cycle % s.cycle.size();
}

void SeedRandomDraws(uint64_t seed) {
    auto& s = S();
    s.windowRandom.emplace(seed);
    // Queued and cycled values come before the generator in RandomUpTo, so they must go for the
    // seed to decide the draws.
    s.queued.clear();
    s.queuedNext = 0;
    s.cycle.clear();
    s.cycleNext = 0;
    s.draws = 0;
}
