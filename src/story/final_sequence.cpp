#include "story/final_sequence.h"

#include <array>
#include <cmath>

#include "fighters/state.h"
#include "platform/platform.h"
#include "scenery/look.h"
#include "scenery/painted_story.h"
#include "shell/assets.h"
#include "story/driver.h"

namespace {

// The boss picture is drawn centred this far right of and below the boss position.
constexpr int kBossCentre = 140;
// Angles use the single-precision value of pi, as the spin and bob always have.
constexpr double kPi = static_cast<double>(3.1415927f);

constexpr int kAdvanceSound = 0;
constexpr int kShotSound = 1;  // powin before the battle, Bbomb after it
constexpr int kFreezeSound = 2;

int16_t& X2() {
    return fighters[1].x;
}
int16_t& Y2() {
    return fighters[1].y;
}

// A leg of the flight path: each axis moves by its step toward its target (0: stays).
struct Leg {
    int16_t step;
    int16_t byLeft, toLeft;
    int16_t byTop, toTop;
};
constexpr std::array<Leg, 6> kLegs{{
    {104, -8, -80, -8, -280},
    {106, 8, 360, 16, 600},
    {108, 0, 0, -10, 0},
    {110, 10, 520, 4, 64},
    {112, -20, 0, 5, 194},
    {114, 10, 280, -15, -316},
}};

struct Flight {
    int16_t startX, startY;
    int16_t vx, vy;
    int16_t fade;
};
// Flights 1..8, run on the odd steps 121..135; flight 1 starts where the flash left the point.
constexpr std::array<Flight, 8> kFlights{{
    {800, 600, -4, -2, 3},
    {250, -40, 1, 5, 4},
    {480, 600, -2, -4, 5},
    {-40, 20, 4, 3, 3},
    {800, 280, -4, 1, 3},
    {40, 600, 3, -2, 3},
    {800, -40, -4, 3, 3},
    {-40, 400, 4, 0, 3},
}};

struct Particle {
    int16_t x, y, vx, vy;
};
constexpr int kParticleCount = 24;
// 12 pixels per frame in 24 directions 15 degrees apart, rounded toward zero.
constexpr std::array<std::array<int16_t, 2>, kParticleCount> kParticleVelocities{{
    {12, 0},   {11, -3}, {10, -6},  {8, -8},   {6, -10}, {3, -11}, {0, -12}, {-3, -11},
    {-6, -10}, {-8, -8}, {-10, -6}, {-11, -3}, {-12, 0}, {-11, 3}, {-10, 6}, {-8, 8},
    {-6, 10},  {-3, 11}, {0, 12},   {3, 11},   {6, 10},  {8, 8},   {10, 6},  {11, 3},
}};
std::array<Particle, kParticleCount> particles{};
// Set once the particles of this story's burst exist.
bool burstMade = false;
// The white screen before the burst lasts until `storyFade` has counted up to this.
constexpr int16_t kBurstAt = 20;

// This frame's white overlay: -1 none, 0..255 alpha level, kOpaque a solid white screen.
constexpr int kOpaque = 1000;
int whiteLevel = -1;

bool character1Story = false;

void PlayAutomaticChangeSound() {
    // Only Toshiro's story marks the automatic changes with the advance sound.
    if (character1Story) PlaySoundSlot(kAdvanceSound);
}

const Leg* LegOf(int step) {
    for (const Leg& leg : kLegs) {
        if (leg.step == step) return &leg;
    }
    return nullptr;
}

bool Reached(int16_t value, int by, int target) {
    if (by > 0) return value >= target;
    if (by < 0) return value <= target;
    return true;
}

// One frame of a leg; true once both axes have reached their targets.
bool MoveLeg(const Leg& leg) {
    if (!Reached(bossLeft, leg.byLeft, leg.toLeft)) bossLeft = int16_t(bossLeft + leg.byLeft);
    if (!Reached(bossTop, leg.byTop, leg.toTop)) bossTop = int16_t(bossTop + leg.byTop);
    return Reached(bossLeft, leg.byLeft, leg.toLeft) && Reached(bossTop, leg.byTop, leg.toTop);
}

void SetBoss(int left, int top) {
    bossLeft = static_cast<int16_t>(left);
    bossTop = static_cast<int16_t>(top);
}

// The snap steps 105..115 (odd): the leg before them ends at once.
StepFlow SnapLeg(int step) {
    const Leg* before = LegOf(step - 1);
    if (before->byLeft != 0) bossLeft = before->toLeft;
    if (before->byTop != 0) bossTop = before->toTop;
    if (step == 115) {
        PlaySoundSlot(kFreezeSound);
        storyFade = 255;
    }
    storyStep = static_cast<int16_t>(step + 1);
    return StepFlow::Again;
}

StepFlow RunLeg(int step) {
    if (!MoveLeg(*LegOf(step))) return StepFlow::Draw;
    if (step == 104) {
        storyStep = 105;
        PlayAutomaticChangeSound();
        return StepFlow::Draw;
    }
    // The snap step's settings carry the motion on into the next leg in the same frame.
    storyStep = static_cast<int16_t>(step + 1);
    return StepFlow::Again;
}

void Flash() {
    if (storyFade <= 0) return;
    whiteLevel = storyFade - 1;
    X2() = 800;
    Y2() = 600;
    --storyFade;
}

void Bob() {
    const double phase = spinCounter * kPi / 180;
    bossTop = static_cast<int16_t>(std::sin(phase) * 20 + 260);
}

int FlightOfStep(int step) {
    return (step - 121) / 2;
}

void StartFlight(int flight) {
    X2() = kFlights[flight].startX;
    Y2() = kFlights[flight].startY;
    storyFade = 254;
    PlaySoundSlot(kShotSound);
}

StepFlow RunFlight(int step) {
    const Flight& flight = kFlights[FlightOfStep(step)];
    if (step == 121 && storyFade == 254) PlaySoundSlot(kShotSound);
    X2() = static_cast<int16_t>(X2() + flight.vx);
    Y2() = static_cast<int16_t>(Y2() + flight.vy);
    storyFade = static_cast<int16_t>(storyFade - flight.fade);
    if (storyFade >= 0) return StepFlow::Draw;
    if (step == 135) {
        storyStep = 136;
        PlayAutomaticChangeSound();
        return StepFlow::Draw;
    }
    storyStep = static_cast<int16_t>(step + 1);
    return StepFlow::Again;
}

StepFlow WalkBackToBox() {
    if (bossLeft > 290) bossLeft = int16_t(bossLeft - 2);
    if (bossLeft < 270) bossLeft = int16_t(bossLeft + 2);
    if (bossTop > 270) bossTop = int16_t(bossTop - 2);
    if (bossTop < 250) bossTop = int16_t(bossTop + 2);
    const bool inside = bossLeft >= 270 && bossLeft <= 290 && bossTop >= 250 && bossTop <= 270;
    if (inside) {
        storyStep = 142;
        spinCounter = 0;
        PlayAutomaticChangeSound();
    }
    return StepFlow::Draw;
}

int16_t Clamp(int16_t value, int low, int high) {
    if (value < low) return static_cast<int16_t>(low);
    if (value > high) return static_cast<int16_t>(high);
    return value;
}

void Tremble() {
    bossLeft = Clamp(bossLeft, 270, 290);
    bossTop = Clamp(bossTop, 250, 270);
    bossLeft = static_cast<int16_t>(bossLeft + RandomUpTo(10) - 5);
    bossTop = static_cast<int16_t>(bossTop + RandomUpTo(10) - 5);
}

StepFlow RaiseWhiteOut() {
    if (storyFade < 40) {
        storyFade = int16_t(storyFade + 1);
    } else if (storyFade < 100) {
        storyFade = int16_t(storyFade + 2);
    } else if (storyFade < 200) {
        storyFade = int16_t(storyFade + 3);
    } else {
        storyFade = int16_t(storyFade + 4);
    }
    if (storyFade > 255) {
        storyFade = 0;
        storyStep = 151;
        return StepFlow::Again;
    }
    whiteLevel = storyFade;
    return StepFlow::Draw;
}

void CreateParticles() {
    for (int i = 0; i < kParticleCount; ++i) {
        particles[i] = {static_cast<int16_t>(bossLeft + kBossCentre),
                        static_cast<int16_t>(bossTop + kBossCentre), kParticleVelocities[i][0],
                        kParticleVelocities[i][1]};
    }
    burstMade = true;
}

// The white screen ends in the burst: its trails, its sound, and its 120 frames counted from 20.
void EndWhiteHold() {
    whiteLevel = kOpaque;
    storyFade = kBurstAt;
    CreateParticles();
    PlaySoundSlot(kShotSound);
    storyStep = 152;
}

StepFlow HoldWhite() {
    whiteLevel = kOpaque;
    ++storyFade;
    if (storyFade >= kBurstAt) EndWhiteHold();
    return StepFlow::Draw;
}

StepFlow CountBurst() {
    // The advance button moves on from the white screen before the burst: it ends now, so
    // the burst is seen and heard however step 152 was reached.
    if (!burstMade) {
        EndWhiteHold();
        return StepFlow::Draw;
    }
    ++storyFade;
    if (storyFade >= 140) storyStep = 153;
    return StepFlow::Draw;
}

// Draws each trail and moves its particle on.
void DrawBurst() {
    for (Particle& p : particles) {
        DrawImageSlot(10, p.x - 8 * p.vx, p.y - 8 * p.vy);
        DrawImageSlot(9, p.x - 4 * p.vx, p.y - 4 * p.vy);
        DrawImageSlot(8, p.x, p.y);
        p.x = static_cast<int16_t>(p.x + p.vx);
        p.y = static_cast<int16_t>(p.y + p.vy);
    }
}

bool IsFlightStep(int step) {
    return step >= 121 && step <= 135 && step % 2 == 1;
}

}  // namespace

void ResetFinalSequence() {
    particles = {};
    burstMade = false;
    whiteLevel = -1;
}

void BeginFinalSequenceFrame() {
    whiteLevel = -1;
}

StepFlow RunFinalSequenceStep(int character) {
    character1Story = character == 1;
    const int step = storyStep;
    if (step == 104 || (step >= 106 && step <= 114 && step % 2 == 0)) return RunLeg(step);
    if (step == 105) {
        SetBoss(-80, -280);
        return StepFlow::Draw;
    }
    if (step >= 107 && step <= 115 && step % 2 == 1) return SnapLeg(step);
    if (step == 116) {
        bossTop = static_cast<int16_t>(bossTop < 260 ? bossTop + 4 : bossTop);
        Flash();
        if (bossTop >= 260) {
            storyStep = 117;
            spinCounter = 0;
        }
        return StepFlow::Draw;
    }
    if (step >= 117 && step <= 139) Bob();
    if (step == 117) Flash();
    if (step == 118) storyFade = 254;
    if (IsFlightStep(step)) return RunFlight(step);
    if (step >= 122 && step <= 134 && step % 2 == 0) {
        StartFlight(FlightOfStep(step + 1));
        storyStep = static_cast<int16_t>(step + 1);
        return StepFlow::Again;
    }
    if (step == 141) return WalkBackToBox();
    if (step >= 142 && step <= 147) Tremble();
    if (step == 148) {
        storyFade = 1;
        storyStep = 149;
        whiteLevel = storyFade;
        return StepFlow::Draw;
    }
    if (step == 149) return RaiseWhiteOut();
    if (step == 150) {
        storyFade = 0;
        storyStep = 151;
        return StepFlow::Again;
    }
    if (step == 151) return HoldWhite();
    if (step == 152) return CountBurst();
    return StepFlow::Draw;
}

void DrawBossLayers(int step) {
    if (!(PaintedLook() && PaintedStoryPlaceShown())) {
        DrawRect(0, 590, 801, 601, storyColours.red, true);
    }
    DrawImageSlotMirrored(6, 100, 550);
    if (step <= 150) {
        const double angle = spinCounter * kPi / 45;
        DrawImageRotated(bossLeft + kBossCentre, bossTop + kBossCentre, 1.0, angle, imageHandles[7],
                         true, false);
    }
    if (IsFlightStep(step)) {
        SetBlendMode(kBlendAlpha, storyFade);
        DrawImageSlot(8, X2(), Y2());
        SetBlendMode(kBlendNone, 0);
    }
    // Under the solid white of the moment of the burst nothing moves yet.
    if (step == 152 && whiteLevel != kOpaque) DrawBurst();
}

void DrawFinalOverlays() {
    if (whiteLevel < 0) return;
    if (whiteLevel != kOpaque) SetBlendMode(kBlendAlpha, whiteLevel);
    DrawRect(0, 0, 801, 601, storyColours.white, true);
    SetBlendMode(kBlendNone, 0);
}

void PlaceBossForStep(int step) {
    struct Arrival {
        int16_t fromStep;
        int16_t left, top;
    };
    // Where the boss is when each part of the path begins; the bob takes over from 117.
    constexpr std::array<Arrival, 9> kArrivals{{
        {100, 800, 600},
        {105, -80, -280},
        {107, 360, 600},
        {109, 360, 0},
        {111, 520, 64},
        {113, 0, 194},
        {115, 280, -316},
        {117, 280, 260},
        {141, 280, 260},
    }};
    for (const Arrival& arrival : kArrivals) {
        if (step >= arrival.fromStep) SetBoss(arrival.left, arrival.top);
    }
    X2() = 800;
    Y2() = 600;
    if (step == 116) storyFade = 255;
    // Without input the flash has 144 frames of the boss's descent behind it at step 117.
    if (step == 117) storyFade = 111;
    if (step >= 118 && step <= 135) storyFade = 254;
    if (step == 149) storyFade = 1;
    if (step == 152) {
        storyFade = kBurstAt;
        CreateParticles();
    }
    if (step >= 123 && step <= 135) {
        const Flight& flight = kFlights[FlightOfStep(step | 1)];
        X2() = flight.startX;
        Y2() = flight.startY;
    }
}
