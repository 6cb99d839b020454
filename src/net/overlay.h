// What online play draws over the frames: the network figures (F3), the notice while this
// side waits for the other, the waiting screens before the game, and the end of a session told
// over the title.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/rollback.h"

namespace net {

enum class OnlineEnd {
    Finished,        // a player left, a selection was cancelled, the chosen battle was over
    WindowClosed,    // this machine's window was closed
    GaveUp,          // Escape before anybody came, or while waiting for the other player
    CannotOpen,      // no socket, no such host
    NobodyAnswered,  // a join that found nobody
    Refused,         // the handshake failed (either side refused)
    OtherLeft,       // the other player left or closed the game
    TimedOut,        // the other player stopped answering
    OutOfStep,       // the two games went out of step (a report was written)
    Broken,          // the other machine sent what this game cannot read
};

// The text shown for each end ("" for a normal one).
std::string EndMessage(OnlineEnd end, const std::string& detail);

// The figures the overlay (F3) shows.
struct OnlineFigures {
    int roundTripMs = 0;
    int inputDelay = 0;
    int lostPercent = 0;
    int timeSyncWaits = 0;
    CoreFigures core;
    // Over the whole session, for the simulator's figures line.
    int64_t framesWaited = 0;  // frames that waited for the other machine's input
    int64_t roundTripSum = 0;  // the round trip shown, summed over the frames that showed one
    int64_t roundTripFrames = 0;
    int64_t dropped = 0;   // datagrams dropped as forged, replayed or unreadable
    int watching = 0;      // spectators of this game (shown while there are any)
    int mostWatching = 0;  // the most at once over the session
    // How the datagrams go: "direct" (by address), "lan", "mapped", "punched" (all straight
    // to the other machine) or "relayed".
    std::string path = "direct";
};

// While the game runs: F3 shows and hides the figures over every frame.
void ShowLiveOverlay();
void HideLiveOverlay();
// The figures shown, updated every frame (and kept after the session, for the simulator).
OnlineFigures& OverlayFigures();

// One frame of a screen of its own before the game: the lines on a plain background.
void DrawWaitingScreen(const std::vector<std::string>& lines);
// Over the last frame shown while this side waits for the other: the picture stays.
void DrawWaitingNotice(int64_t waitedMs);
// The end of a session, told for a few seconds over whatever comes next ("" tells nothing).
void TellOverTitle(const std::string& message);
// What TellOverTitle was told, taken back: the online screen, which started the game, says it
// on its own page and stays there.
void ClearOverTitle();

}  // namespace net
