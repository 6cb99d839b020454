// An entry on the screen for a short text a player makes with a joypad alone or types: a grid
// of the characters it may hold, a cursor moved over it with the stick or the arrows, and a
// last row of two actions, "Erase" and the entry's own ("Join", "Watch"). Typed keys go
// straight in; a character the entry may not hold is refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/keys.h"

namespace online {

struct EntryLayout {
    std::string_view characters;  // what the entry may hold, in the order the grid shows them
    int columns;                  // cells in a row of the grid
    size_t maxLength;
    bool lowerCase;  // typed letters go in as lower case (addresses), else upper case (codes)
};

class TextEntry {
  public:
    explicit TextEntry(const EntryLayout& layout) : layout_(layout) {}

    enum class Chosen { Nothing, Character, Erased, Done };

    // The cursor one cell on; it wraps round at the edges, as the menus do.
    void Move(int dx, int dy);
    // The button on the cell under the cursor. Typing the last character a full entry holds
    // puts the cursor on the action, so the button (or Enter) right after it goes on.
    Chosen Choose();
    // A typed character: false when the entry may not hold it or is full.
    bool Type(char c);
    bool Erase();
    void Clear();

    const std::string& Text() const { return text_; }
    bool Full() const { return text_.size() >= layout_.maxLength; }

    // The grid as drawn: rows of characters, then the action row (its two cells).
    int Rows() const;
    int ColumnsIn(int row) const;
    bool ActionRow(int row) const { return row == Rows() - 1; }
    // The character of a cell of a character row.
    char CharacterAt(int row, int column) const;
    int Row() const { return row_; }
    int Column() const { return column_; }

    static constexpr int kEraseCell = 0;
    static constexpr int kActionCell = 1;

  private:
    int CharacterRows() const;
    void KeepColumnInRow();

    EntryLayout layout_;
    std::string text_;
    int row_ = 0;
    int column_ = 0;
};

// The character a key types in an entry (0 for none): letters, digits (the keypad's too), and
// what addresses are written with: '.', '-', ':' (the key with the colon on it) and brackets.
char TypedCharacter(GameKey key);

}  // namespace online
