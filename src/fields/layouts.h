// Starting layout of each of the eleven fields: sixteen platforms (entry 0 is the ground) and
// the field's gravity. Fields 0..9 are the versus fields; field 10 is the story's last field.
#pragma once

#include <array>
#include <cstdint>

struct Platform {
    int16_t x;
    int16_t drawY;   // top edge of the drawn box or picture
    int16_t topY;    // standing surface: a fighter on it has y = topY - 40
    int16_t width;
    int16_t height;
    int16_t kind;    // look and behaviour: colours, pictures, hazards
};

constexpr int kPlatformCount = 16;
constexpr int kFieldCount = 11;

struct FieldLayout {
    int16_t gravity;
    std::array<Platform, kPlatformCount> platforms;
};

// The layout of field 0..10 as the battle set-up writes it before each battle.
const FieldLayout& FieldLayoutOf(int field);
