// Every value a frame of the game can change, in one list: the checkpoints of a recorded game
// hash it, and online play copies it whole to go back to an earlier frame. A value added to the
// list is hashed and copied alike, so neither can miss what the other holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One copy of the whole game state, random generator included.
struct SavedGameState {
    std::vector<uint8_t> bytes;
};

void SaveGameState(SavedGameState& into);
void LoadGameState(const SavedGameState& from);

// The copy another machine can use: every value but this machine's picture and sound handles
// (a watcher arriving mid-battle starts from it). Loading it leaves the handles as they are;
// false, with nothing loaded, when its length is not the list's.
void SaveSharedGameState(SavedGameState& into);
bool LoadSharedGameState(const SavedGameState& from);

// Hash versions. 1: the first checkpoints' values (fighters with their shots, field values,
// platforms, field objects, counters, boss, menu values, controls), which recordings made
// before version 2 name as `state=`. 2: everything the copy holds but the picture and sound
// handles, which differ from machine to machine (`state2=`).
constexpr int kStateHashFirst = 1;
constexpr int kStateHashLatest = 2;
uint32_t GameStateHash(int version);

// "name=value" for every value of the list, one per line, in list order: what a report shows
// when two games that should agree do not.
std::vector<std::string> DescribeGameState();
// The same for a saved copy.
std::vector<std::string> DescribeSavedState(const SavedGameState& saved);

// The sync test's own check: leaves the named value (as DescribeGameState names it, without
// its index, e.g. "bossSpin" or "fighters.hp") out of the list, copy and hash alike; "" puts it
// back. Nothing but that check calls it.
void LeaveOutOfGameState(const std::string& name);
