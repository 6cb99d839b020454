// The battle frame loop: every step of a battle frame in its fixed order, from reading the
// controls to presenting the frame, until the battle is left or the next versus battle starts.
#pragma once

#include <cstdint>

// false during the count-down, true from the moment the fight begins.
extern uint8_t fightBegun;
// Position of the sliding result picture; 0 while no result picture is loaded.
extern int16_t resultPos;
// The boss's spin and bob angle in degrees, 0..358 in steps of 2.
extern int16_t bossSpin;
// The boss pattern chosen last; kept across the battles of one session.
extern int16_t lastBossPattern;

enum class BattleExit {
    Leave,             // the session returns (Escape, window closed, story outcome)
    NextVersusBattle,  // a versus result has been shown: the next selection starts
};

// Runs frames from the count-down on until the battle is left or the next versus battle is due.
BattleExit RunBattleLoop();

// One battle frame on its own, from the check for leaving (step 3) to the level markers (step
// 32): everything between the frame pacing and the present. Online play runs frames again
// through it; RunBattleLoop calls nothing else.
enum class BattleStep {
    Present,           // the frame is drawn and goes on to be presented
    Paused,            // the frame is drawn and shown until the pause ends (never online)
    Leave,             // the session returns; the frame is not presented
    NextVersusBattle,  // a versus result has been shown; the frame is not presented
};
BattleStep RunBattleStep();

// True once the time is up or the product of both sides' hit points is 0 or less.
bool BattleHasEnded();
