// Where the files a scenario asks for are written. A recording made with `skyduel --record` (a
// `windowseed` line) or an online game's (`net replay`) never holds a screenshot or `net record`
// line, so those a recording holds were put there by someone else: they write only into the
// folder the person running the simulator names on its command line. A scenario without those
// lines is one the person wrote, and its lines write where they say.
#pragma once

#include <string>

#include "replay/scenario.h"

namespace sim {

// True for a recorded game, false for a scenario someone wrote.
bool IsRecording(const replay::Scenario& scenario);

// Puts each screenshot of `scenario` into `folder` (the --screenshots folder; "" for none) under
// its own file name. Without a folder, a recording's screenshot and net record lines are taken
// out, with a line on stderr naming the file `name`; false when screenshots were taken out.
bool PlaceScreenshots(replay::Scenario& scenario, const std::string& folder,
                      const std::string& name);

}  // namespace sim
