// What a file says, shown in a message on the terminal: the text of a recording, a scenario or a
// file name taken from one may hold bytes a terminal takes for commands (an escape sequence that
// sets the window's title, clears the screen or worse).
#pragma once

#include <string>
#include <string_view>

namespace gamefiles {

// `text` with every byte outside printable ASCII (control characters, escape sequences, the
// bytes of other alphabets) and the backslash itself written as \xNN.
std::string ShownText(std::string_view text);

}  // namespace gamefiles
