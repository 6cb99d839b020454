#include "online/text_entry.h"

#include <cctype>

namespace online {

int TextEntry::CharacterRows() const {
    const int count = int(layout_.characters.size());
    return (count + layout_.columns - 1) / layout_.columns;
}

int TextEntry::Rows() const {
    return CharacterRows() + 1;
}

int TextEntry::ColumnsIn(int row) const {
    if (ActionRow(row)) return 2;
    const int left = int(layout_.characters.size()) - row * layout_.columns;
    return left < layout_.columns ? left : layout_.columns;
}

char TextEntry::CharacterAt(int row, int column) const {
    return layout_.characters[size_t(row * layout_.columns + column)];
}

// Between rows of different lengths the cursor keeps its place as near as the row allows.
void TextEntry::KeepColumnInRow() {
    if (ActionRow(row_)) {
        column_ = column_ * 2 >= layout_.columns ? kActionCell : kEraseCell;
        return;
    }
    if (column_ >= ColumnsIn(row_)) column_ = ColumnsIn(row_) - 1;
}

void TextEntry::Move(int dx, int dy) {
    if (dy != 0) {
        const bool fromActions = ActionRow(row_);
        // Leaving the action row, the cursor goes back over the half of the grid it came from.
        const int column =
            fromActions ? (column_ == kActionCell ? layout_.columns - 1 : 0) : column_;
        row_ = (row_ + dy + Rows()) % Rows();
        column_ = column;
        KeepColumnInRow();
    }
    if (dx != 0) {
        const int columns = ColumnsIn(row_);
        column_ = (column_ + dx + columns) % columns;
    }
}

TextEntry::Chosen TextEntry::Choose() {
    if (ActionRow(row_)) {
        if (column_ == kEraseCell) return Erase() ? Chosen::Erased : Chosen::Nothing;
        return Chosen::Done;
    }
    return Type(CharacterAt(row_, column_)) ? Chosen::Character : Chosen::Nothing;
}

bool TextEntry::Type(char c) {
    if (c == 0 || Full()) return false;
    const unsigned char u = static_cast<unsigned char>(c);
    c = char(layout_.lowerCase ? std::tolower(u) : std::toupper(u));
    if (layout_.characters.find(c) == std::string_view::npos) return false;
    text_ += c;
    if (Full()) {
        row_ = Rows() - 1;
        column_ = kActionCell;
    }
    return true;
}

bool TextEntry::Erase() {
    if (text_.empty()) return false;
    text_.pop_back();
    return true;
}

void TextEntry::Clear() {
    text_.clear();
    row_ = column_ = 0;
}

namespace {

struct TypedKey {
    GameKey key;
    char c;
};

// Letters and digits by the order GameKey lists them, then the marks an address needs. The
// colon is the semicolon key's shifted face; a semicolon is never part of an address, so the
// key types a colon with or without Shift.
constexpr TypedKey kMarks[] = {
    {GameKey::Period, '.'},       {GameKey::KeypadPeriod, '.'}, {GameKey::Minus, '-'},
    {GameKey::KeypadMinus, '-'},  {GameKey::Semicolon, ':'},    {GameKey::LeftBracket, '['},
    {GameKey::RightBracket, ']'}, {GameKey::Keypad0, '0'},      {GameKey::Keypad1, '1'},
    {GameKey::Keypad2, '2'},      {GameKey::Keypad3, '3'},      {GameKey::Keypad4, '4'},
    {GameKey::Keypad5, '5'},      {GameKey::Keypad6, '6'},      {GameKey::Keypad7, '7'},
    {GameKey::Keypad8, '8'},      {GameKey::Keypad9, '9'},
};

}  // namespace

char TypedCharacter(GameKey key) {
    const std::string_view name = GameKeyName(key);
    // The letter keys and the digit row are named by the character they type.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) return name[0];
    for (const TypedKey& mark : kMarks) {
        if (mark.key == key) return mark.c;
    }
    return 0;
}

}  // namespace online
