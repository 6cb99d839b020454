#include "shell/settings.h"

#include <algorithm>
#include <charconv>

#include "archive/files.h"

using gamefiles::kMaxSettingsLineBytes;

namespace {
std::optional<std::string> overrideLine;
PlayerSettings playerSettings;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One number as C's "%d" reads it: blanks, an optional sign, digits. It moves `at` past it.
bool ReadNumber(std::string_view line, size_t& at, int& value) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at < line.size() && line[at] == '+') {
        ++at;
        if (at < line.size() && line[at] == '-') return false;
    }
    const char* first = line.data() + at;
    auto [end, error] = std::from_chars(first, line.data() + line.size(), value);
    if (error != std::errc()) return false;
    at += size_t(end - first);
    return true;
}

}  // namespace

Settings ParseSettingsLine(const std::string& line) {
    int first = 0;
    int second = 0;
    Settings settings;
    size_t at = 0;
    if (!ReadNumber(line, at, first) || at >= line.size() || line[at] != ',') return settings;
    ++at;
    if (!ReadNumber(line, at, second)) return settings;
    settings.fullScreen = first != 0;
    settings.noTimeLimit = second == 1;
    return settings;
}

std::string SettingsLineOf(std::string_view fileStart) {
    fileStart = fileStart.substr(0, std::min(fileStart.size(), kMaxSettingsLineBytes));
    return std::string(fileStart.substr(0, fileStart.find('\n')));
}

std::optional<std::string> ReadSettingsLine() {
    if (overrideLine) return overrideLine;
    // Only the start is read: a readme.txt of any size (or one with no line break at all)
    // costs no more than its first line.
    std::string why;
    std::optional<std::string> start = gamefiles::ReadFileStart(
        gamefiles::BaseFolder() + "/readme.txt", kMaxSettingsLineBytes, &why);
    if (!start) {
        // A missing readme.txt is an ordinary install without settings: nothing to tell.
        if (why != gamefiles::kFileMissing) {
            gamefiles::TellOnce("cannot read readme.txt (" + why + "); the settings stay 0,0");
        }
        return std::nullopt;
    }
    return SettingsLineOf(*start);
}

void OverrideSettingsLine(std::optional<std::string> line) {
    overrideLine = std::move(line);
}

void SetPlayerSettings(const PlayerSettings& settings) {
    playerSettings = settings;
}

Settings EffectiveSettings() {
    Settings settings = ParseSettingsLine(ReadSettingsLine().value_or(""));
    settings.fullScreen = playerSettings.fullScreen.value_or(settings.fullScreen);
    settings.noTimeLimit = playerSettings.noTimeLimit.value_or(settings.noTimeLimit);
    return settings;
}
