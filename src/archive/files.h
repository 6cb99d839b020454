// The file layer: opens the game's own paths ("DATA\\title.png") on this system. Backslashes and
// slashes both separate folders, and every component is matched without regard to letter case,
// relative to the base folder (the working folder unless set otherwise). Image, sound and music
// loading all read through here, so an archive standing in for a folder plugs in below these
// calls without touching the loaders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gamefiles {

// Folder that game paths are relative to. Forgets every cached folder listing.
void SetBaseFolder(const std::string& folder);
const std::string& BaseFolder();

// Splits a game path into its components; empty components and "." are dropped.
std::vector<std::string> SplitGamePath(std::string_view gamePath);

// The real path of a loose file that matches the game path, if one exists.
std::optional<std::string> FindLooseFile(std::string_view gamePath);

// Reads the whole file named by the game path. False (and `out` empty) when it is missing.
bool ReadGameFile(std::string_view gamePath, std::vector<uint8_t>& out);
bool GameFileExists(std::string_view gamePath);

// The extension of the archive file that stands in for a folder ("jka": DATA.jka stands in for
// DATA). The platform's SetArchiveExtension forwards here.
void SetArchiveExtension(std::string_view extension);

// Folder listings are cached; call after files were added or removed under the base folder.
void ForgetCachedFolders();

}  // namespace gamefiles
