// A fresh game on the scripted backend, with a throw-away game folder holding the files a test
// names (empty files are enough: the scripted backend only decodes pictures for screenshots).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <unistd.h>

#include "archive/files.h"
#include "platform/headless/headless.h"
#include "shell/entry.h"
#include "shell/settings.h"

class GameFolder {
public:
    GameFolder() {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("skyduel-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_ / "DATA");
        gamefiles::SetBaseFolder(path_.string());
    }
    ~GameFolder() {
        gamefiles::SetBaseFolder(".");
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Creates a file below the game folder; "DATA/title.png".
    void Add(const std::string& relative, const std::string& content = "") {
        std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        gamefiles::ForgetCachedFolders();
    }
    void AddAll(std::initializer_list<const char*> names) {
        for (const char* name : names) Add(name);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Every test starts from program start on a fresh scripted platform.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::SetQuiet(true);
        headless::Reset();
        ResetGameState();
        OverrideSettingsLine("0,0");
    }
    void TearDown() override {
        OverrideSettingsLine(std::nullopt);
        headless::Reset();
    }
    GameFolder folder;
};
