// The words of the story (prologues, narrations, speeches) and of the staff roll, read from one
// UTF-8 text file in DATA, so that a translation is a new file rather than new code.
#pragma once

#include <string_view>

// The game's path of the text file.
inline constexpr const char* kScenarioTextPath = "DATA\\scenario.txt";

// Reads the text file again, replacing everything read before. A missing, truncated or garbled
// file leaves the entries it lacks empty; nothing here can fail.
void LoadScenarioText();
// Reads the given text (the file's contents) as the loader does; tests feed it directly.
void ParseScenarioText(std::string_view contents);

// The text of one entry, "" when the file has none. The result stays valid until the next load.
const char* ScenarioText(std::string_view section, std::string_view key);
// A story line: the entry "<textId>.<line>" of the section, with form 1 or 2 naming the first
// or second short form of a growing line ("<textId>.<line>'" and "<textId>.<line>''").
const char* ScenarioLine(std::string_view section, int textId, int line, int form);
