// A story run on the scripted backend: the story's files in a throw-away game folder, the step
// after every presented frame, and a scripted battle in place of the battle session.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "battle/selection.h"
#include "fighters/state.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/assets.h"
#include "shell/globals.h"
#include "story/driver.h"
#include "support/game_fixture.h"

inline std::string ReadSourceFile(const char* relative) {
    std::ifstream in(std::string(SKYDUEL_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a scripted battle does when it is run, and what it saw of the set-up.
struct ScriptedBattle {
    int16_t gameState = kStateStory;
    int16_t hp0 = 100;
    int16_t hp1 = 0;
    int16_t bossLeft = -1;  // where the battle leaves the boss (-1: where it was)
    int16_t bossTop = -1;
};
struct SeenBattle {
    int frame;
    int16_t opponent, opponentHp, opponentMaxHp, fieldType, fieldTag;
    int16_t x0, hp0, x1;
};

inline std::vector<ScriptedBattle> scriptedBattles;
inline std::vector<SeenBattle> seenBattles;

inline void RunScriptedBattle() {
    seenBattles.push_back({headless::CurrentFrame(), fighters[1].character, fighters[1].hp,
                           fighters[1].maxHp, fieldType, fieldTag, fighters[0].x, fighters[0].hp,
                           fighters[1].x});
    ScriptedBattle outcome;
    if (seenBattles.size() <= scriptedBattles.size())
        outcome = scriptedBattles[seenBattles.size() - 1];
    gameState = outcome.gameState;
    fighters[0].hp = outcome.hp0;
    fighters[1].hp = outcome.hp1;
    if (outcome.bossLeft >= 0) bossLeft = outcome.bossLeft;
    if (outcome.bossTop >= 0) bossTop = outcome.bossTop;
}

class StoryTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        for (const char* name :
             {"comment.png", "gup.png",     "bup.png",     "kup.png",     "yup.png",
              "eup.png",     "jup.png",     "rup.png",     "bird.png",    "CloudF.png",
              "Field.png",   "ice.png",     "StarG.png",   "StarR.png",   "black.png",
              "flb.png",     "dab.png",     "blb.png",     "G.png",       "B.png",
              "K.png",       "E.png",       "Y.png",       "M.png",       "R.png",
              "kaiwaZ.wav",  "powin.wav",   "freeze.wav",  "Bbomb.wav",   "kaiwa00.ogg",
              "kaiwa01.ogg", "kaiwa02.ogg", "kaiwa03.ogg", "kaiwa04.ogg", "kaiwa05.ogg"}) {
            folder.Add(std::string("DATA/") + name);
        }
        folder.Add("DATA/scenario.txt", ReadSourceFile("assets/text/scenario.txt"));
        headless::EnableCallLog(true);
        difficulty = 2;
        scriptedBattles.clear();
        seenBattles.clear();
        SetStoryBattleRunner(RunScriptedBattle);
    }
    void TearDown() override {
        SetStoryBattleRunner(nullptr);
        headless::SetFrameHook(nullptr);
        GameTest::TearDown();
    }

    // Runs the character's story from a step for at most `frames` presented frames; afterwards
    // steps[f], left[f] and top[f] are storyStep and the boss position after frame f.
    void Run(int character, int step, int frames) {
        FillFighterRecord(0, character);
        gameState = kStateStory;
        InitPlatform();
        headless::SetFrameLimit(frames);
        steps.assign(frames + 1, -1);
        left.assign(frames + 1, 0);
        top.assign(frames + 1, 0);
        headless::SetFrameHook([this](int frame) {
            if (frame >= static_cast<int>(steps.size())) return;
            steps[frame] = storyStep;
            left[frame] = bossLeft;
            top[frame] = bossTop;
        });
        RunStoryFromStep(static_cast<int16_t>(step));
        headless::SetFrameHook(nullptr);
    }

    // Holds a key on frames first..last: a release counts on last + 1.
    void Hold(headless::Key key, int first, int last) { headless::HoldKey(key, first, last); }

    int SoundsOn(int frame, const char* path) {
        int count = 0;
        for (const auto& call : headless::CallsOf(headless::CallKind::PlaySound, frame)) {
            if (call.text == path) ++count;
        }
        return count;
    }
    std::vector<headless::Call> Draws(headless::CallKind kind, int frame, const char* path) {
        std::vector<headless::Call> found;
        for (const auto& call : headless::CallsOf(kind, frame)) {
            if (call.text == path) found.push_back(call);
        }
        return found;
    }
    std::string MusicStartedOn(int frame) {
        for (const auto& call : headless::CallsOf(headless::CallKind::PlayMusic, frame)) {
            return call.text;
        }
        return "";
    }

    std::vector<int> steps;
    std::vector<int> left;
    std::vector<int> top;
};
