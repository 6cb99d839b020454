// The first player's keys and joypad 1's buttons by name, as the player laid them out, for the
// screens that tell the player which button does what. The game's pictures name the game's own
// keys; where the layout differs, the screens draw the names over them (NamePlate).
#pragma once

#include <cstdint>
#include <string>

#include "platform/keys.h"

// The first player's keyboard side and joypad 1 have the game's own layout: the pictures'
// names are right as they are.
bool ControlsAsDefault();
bool KeyboardAsDefault();
bool PadAsDefault();

// A control's name: its first key ("V"), and joypad 1's button after it when the player moved
// the pad's buttons ("V/RB"). Directions are named by their key alone.
std::string ControlName(int control);
// The first player's key for a control alone ("Z"), and joypad 1's button alone ("A").
std::string KeyName(int control);
std::string PadName(int control);
// The four directions: "arrows" with the game's own keys, else their keys ("E S D F").
std::string DirectionNames();
// Up and down ("Up/Down"), left and right ("Left/Right"), by their first keys.
std::string UpDownNames();
std::string LeftRightNames();

// A box over a picture's baked words, shaded top to bottom as the picture is there, for the
// names drawn over it.
void NamePlate(int x1, int y1, int x2, int y2, uint32_t top, uint32_t bottom);
