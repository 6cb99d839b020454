// What the five playable characters and their moves are called, as the character cards and
// the How to play page name them (characters 1..5 at index 0..4).
#pragma once

struct CharacterMoveNames {
    const char* name;
    const char* tagline;
    const char* specials[4];  // by the level that affords them: special 1 first
    const char* boost;        // what holding the boost button does
};

constexpr CharacterMoveNames kCharacterMoveNames[5] = {
    {"Toshiro",
     "Crystal striker",
     {"Crystal", "Twin Balls", "Crystal Wall", "Giant Ball"},
     "Boost: slows every shot on the field"},
    {"Sakue",
     "Storm of arrows",
     {"Split Shot", "Fan", "Cross Fire", "Storm"},
     "Boost: charges power even faster"},
    {"Kurosuke",
     "Shadow gunner",
     {"Red Shot", "Bouncing Balls", "Cage", "Gatling"},
     "Boost: speeds up every shot"},
    {"Rero",
     "Rising powerhouse",
     {"Rising Charge", "Twin Rise", "Star Burst", "Giant Rise"},
     "Boost: turns the foe's shots around"},
    {"Medama",
     "Raining eye",
     {"Drops", "Eight Ways", "Big Drops", "Double Burst"},
     "Boost: flies through the air"},
};
