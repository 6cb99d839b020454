/*
 * Edits a scenario's output paths in place: screenshots are first redirected into the given
 * folder, then a recording loses its net record file and, if no folder was given, its screenshots.
 */
#include "screenshot_places.h"

#include <iostream>

#include "archive/shown_text.h"

namespace sim {

using replay::NetLine;
using replay::Scenario;
using replay::Screenshot;

namespace {

// The last part of a screenshot line's path; a name that is no file's gives frame-N.png.
std::string FileName(const Screenshot& shot) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is kept.
    const std::string name = shot.path.substr(shot.path.find_last_of('/') + 1);
    if (name.empty() || name == "." || name == "..") {
        return "frame-" + std::to_string(shot.frame) + ".png";
    }
    return name;
}

}  // namespace

bool IsRecording(const Scenario& scenario) {
    return scenario.windowSeed.has_value() || scenario.net.role == NetLine::Role::Replay;
}

bool PlaceScreenshots(Scenario& scenario, const std::string& folder, const std::string& name) {
    if (!folder.empty()) {
        for (Screenshot& shot : scenario.screenshots) shot.path = folder + "/" + FileName(shot);
    }
    if (!IsRecording(scenario)) return true;
    // Applies even with a folder, which redirects screenshots only.
    if (!scenario.net.recordFile.empty()) {
        std::cerr << "skyduel-sim: " << gamefiles::ShownText(name)
                  << " is a recording: its net record line is not followed\n";
        scenario.net.recordFile.clear();
    }
    // A folder has already redirected the paths above, and an empty list has nothing to drop.
    if (!folder.empty() || scenario.screenshots.empty()) return true;
    std::cerr << "skyduel-sim: " << gamefiles::ShownText(name) << " is a recording: its "
              << scenario.screenshots.size()
              << " screenshot lines are not written; give --screenshots FOLDER to write them "
                 "there\n";
    scenario.screenshots.clear();
    return false;
}

}  // namespace sim
