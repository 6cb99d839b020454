// The How to play page: the controls as the player laid them out, the gauges at the foot of a
// battle, and each character's boost and four specials with their pictures. Opened from the
// title (F1, named on its hint line) and from the options; it changes nothing in the game.
#pragma once

// The page's words on the title's hint line, and the key that opens it there.
constexpr const char* kHowToPlayHint = "F1: how to play";
constexpr int kHowToPlayHintX = 536;  // after the options' words
bool HowToPlayKeyHeld();

// Runs the page until it is left (cancel, Escape, or decide on its last part) or the window
// closes. The title's pictures and sounds stay loaded meanwhile.
void RunHowToPlay();
