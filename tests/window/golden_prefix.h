// The start of a golden recording (tests/replays: a real game, its outcome checked by hand) as
// a recording of its own, for tests that replay a game in real time.
#pragma once

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

inline std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// The first `frames` frames of a golden recording (a real game, its outcome checked by hand),
// written as the recording of a game whose window was closed then: runs are cut at that
// frame, later checkpoints and joypad changes left out.
inline std::string GoldenPrefix(const std::string& name, int frames) {
    std::ifstream in(std::string(SKYDUEL_SOURCE_DIR) + "/tests/replays/" + name + ".txt");
    std::string out;
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> words = Words(line);
        if (words.empty() || words[0] == "frames") continue;
        const size_t rangeAt = words[0] == "key" ? 1 : words[0] == "pad" ? 2 : 0;
        if (rangeAt > 0) {
            const std::string& range = words[rangeAt];
            const int first = std::stoi(range);
            const int last = std::stoi(range.substr(range.find('-') + 1));
            if (first > frames) continue;
            std::string cut = words[0];
            for (size_t i = 1; i < words.size(); ++i) {
                cut += " " + (i == rangeAt ? std::to_string(first) + "-" +
                                                 std::to_string(std::min(last, frames))
                                           : words[i]);
            }
            out += cut + "\n";
        } else if (words[0] == "check" && std::stoi(words[1]) > frames) {
            continue;
        } else if (words[0] == "joypads" && words.size() == 4 && std::stoi(words[3]) > frames) {
            continue;
        } else {
            out += line + "\n";
        }
    }
    return out + "frames " + std::to_string(frames) + "\n";
}

}  // namespace
