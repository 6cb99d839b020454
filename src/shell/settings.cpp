#include "shell/settings.h"

#include <cstdio>
#include <fstream>

#include "archive/files.h"

namespace {
std::optional<std::string> overrideLine;
}

Settings ParseSettingsLine(const std::string& line) {
    int first = 0;
    int second = 0;
    Settings settings;
    if (std::sscanf(line.c_str(), "%d,%d", &first, &second) != 2) return settings;
    settings.fullScreen = first != 0;
    settings.noTimeLimit = second == 1;
    return settings;
}

std::optional<std::string> ReadSettingsLine() {
    if (overrideLine) return overrideLine;
    std::ifstream file(gamefiles::BaseFolder() + "/readme.txt");
    if (!file) return std::nullopt;
    std::string line;
    std::getline(file, line);
    return line;
}

void OverrideSettingsLine(std::optional<std::string> line) { overrideLine = std::move(line); }
