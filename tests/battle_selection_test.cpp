// The versus and story selection screens driven by scripted button releases: both phases,
// who may choose when, cancel, the random row, the field choice and its random entry.
#include <gtest/gtest.h>

#include <string>

#include "battle/selection.h"
#include "battle_support.h"
#include "shell/assets.h"
#include "shell/globals.h"

namespace {

using headless::CallKind;
using headless::Key;

constexpr uint32_t kPadDown = 1u << 0;
constexpr uint32_t kPadDecide = 1u << 6;  // the third button: buttonA
constexpr uint32_t kPadCancel = 1u << 10;

class SelectionTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        AddBattleFiles(folder);
        headless::EnableCallLog(true);
        gameState = kStateVersus;
        frame_ = 2;
    }
    void Players(int difficultyLevel, int joypads) {
        difficulty = static_cast<int16_t>(difficultyLevel);
        joypadCount = static_cast<int16_t>(joypads);
        headless::SetJoypadCount(joypads);
    }
    // Holds a key for two frames; its action happens on the frame after. Returns that frame.
    int Tap(Key key) {
        headless::HoldKey(key, frame_, frame_ + 1);
        frame_ += 3;
        return frame_ - 1;
    }
    int TapPad(uint32_t bits) {
        headless::HoldPadBits(1, bits, frame_, frame_ + 1);
        frame_ += 3;
        return frame_ - 1;
    }
    void RunVersus() {
        headless::SetFrameLimit(frame_ + 5);
        RunVersusSelect();
    }
    int ArrowY(int frame) {
        for (const auto& call : headless::CallsOf(CallKind::DrawImage, frame)) {
            if (call.text == "DATA\\yazirushi.png") return call.y;
        }
        return -1;
    }
    std::string DrawnAt(int frame, int x, int y) {
        for (const auto& call : headless::CallsOf(CallKind::DrawImage, frame)) {
            if (call.x == x && call.y == y) return call.text;
        }
        return "";
    }
    int frame_ = 2;
};

TEST_F(SelectionTest, TwoHumansChooseInTurnEachWithTheirOwnControls) {
    Players(0, 1);  // keyboard for side 0, joypad 1 for side 1
    const int arrowDown = Tap(Key::Down);
    const int side0Chose = Tap(Key::Z);
    // While side 1 chooses, side 0's keys do nothing.
    Tap(Key::Down);
    const int ignored = Tap(Key::Z);
    TapPad(kPadDown);
    const int side1Chose = TapPad(kPadDecide);
    RunVersus();

    EXPECT_EQ(ArrowY(arrowDown), 115);
    EXPECT_EQ(DrawnAt(side0Chose, 250, 100), "DATA\\B.png");
    EXPECT_EQ(ArrowY(ignored), 115);
    // The screen ends with the frame on which side 1 chose.
    EXPECT_EQ(headless::PresentedFrames(), side1Chose);
    EXPECT_EQ(gameState, kStateVersus);

    const Fighter& f0 = fighters[0];
    const Fighter& f1 = fighters[1];
    EXPECT_EQ(f0.character, 2);
    EXPECT_EQ(f1.character, 3);
    // Two humans both start with the lower hit points.
    EXPECT_EQ(f0.hp, 150);
    EXPECT_EQ(f1.hp, 130);
    EXPECT_EQ(f0.maxHp, 170);
    EXPECT_EQ(f0.speed, 4);
    EXPECT_EQ(f0.chargeRate, 5);
    EXPECT_EQ(f1.speed, 3);
    EXPECT_EQ(std::make_pair(f0.x, f1.x), std::make_pair(int16_t{100}, int16_t{666}));
    EXPECT_EQ(std::make_pair(f0.spriteSlot, f1.spriteSlot), std::make_pair(int16_t{1}, int16_t{2}));
    EXPECT_EQ(std::make_pair(f0.facingRight, f1.facingRight),
              std::make_pair(uint8_t{1}, uint8_t{0}));
    for (const Fighter* f : {&f0, &f1}) {
        EXPECT_EQ(f->hurtState, 2);
        EXPECT_EQ(f->boostGauge, 320);
        EXPECT_EQ(f->power, 160);
        EXPECT_EQ(f->level, 0);
    }
    EXPECT_EQ(fieldType, 0);
    EXPECT_EQ(fieldTag, 0);
    // The screen's pictures are released after a complete choice.
    for (int slot = 0; slot <= 28; ++slot) EXPECT_EQ(imageHandles[slot], -1) << slot;
}

TEST_F(SelectionTest, HitPointsDependOnTheSideAndTheComputersLevel) {
    // Character 4 on both sides, chosen with side 0's keyboard against the computer.
    struct Case {
        int difficulty, joypads;
        int16_t hp0, hp1;
    };
    const Case cases[] = {{1, 0, 220, 180}, {2, 1, 200, 180}, {3, 0, 200, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "difficulty " << c.difficulty << ", joypads " << c.joypads);
        SetUp();
        Players(c.difficulty, c.joypads);
        for (int i = 0; i < 3; ++i) Tap(Key::Down);
        Tap(Key::Z);
        const int chose = Tap(Key::Z);
        RunVersus();
        EXPECT_EQ(headless::PresentedFrames(), chose);
        EXPECT_EQ(fighters[0].character, 4);
        EXPECT_EQ(fighters[1].character, 4);
        EXPECT_EQ(fighters[0].hp, c.hp0);
        EXPECT_EQ(fighters[1].hp, c.hp1);
        EXPECT_EQ(fighters[1].maxHp, 230);
        TearDown();
    }
}

TEST_F(SelectionTest, CancelWhileSide1ChoosesUndoesSide0AndCancelBeforeLeaves) {
    Players(1, 0);
    Tap(Key::Down);
    const int chose = Tap(Key::Z);
    Tap(Key::Down);
    const int undone = Tap(Key::X);
    const int left = Tap(Key::X);
    RunVersus();
    EXPECT_EQ(DrawnAt(chose, 250, 100), "DATA\\B.png");
    // Side 0's choice is undone; the arrow stays where it was and side 0 chooses again.
    EXPECT_EQ(fighters[0].character, 0);
    EXPECT_EQ(ArrowY(undone), 155);
    EXPECT_EQ(DrawnAt(undone, 250, 100), "DATA\\K.png");  // the row's picture in side 0's place
    // Cancel while side 0 chooses leaves at once, without presenting that frame.
    EXPECT_EQ(gameState, kStateBackToTitle);
    EXPECT_EQ(headless::PresentedFrames(), left - 1);
    // A cancelled screen releases nothing.
    EXPECT_NE(imageHandles[0], -1);
}

TEST_F(SelectionTest, TheRandomRowOnlyMovesTheArrow) {
    Players(1, 0);
    headless::CycleRandom({2});  // every draw: 2
    const int onRandom = Tap(Key::Up);
    const int moved = Tap(Key::Z);
    const int chose = Tap(Key::Z);
    RunVersus();
    EXPECT_EQ(ArrowY(onRandom), 275);
    // The random row shows a character drawn at random, here the third.
    EXPECT_EQ(DrawnAt(onRandom, 375, 155), "DATA\\ExKurosuke.png");
    EXPECT_EQ(ArrowY(moved), 75 + 40 * 2);
    EXPECT_EQ(DrawnAt(moved, 250, 100), "DATA\\K.png");
    // Deciding on the random row chose nobody; deciding again on the row chose side 0.
    EXPECT_EQ(fighters[0].character, 3);
    EXPECT_EQ(fighters[1].character, 0);
    EXPECT_EQ(DrawnAt(chose + 1, 300, 100), "DATA\\K.png");  // side 1 now chooses
}

TEST_F(SelectionTest, FieldChoiceWrapsThroughTheRandomEntry) {
    Players(1, 0);
    headless::CycleRandom({7});
    const int wrappedLeft = Tap(Key::Left);
    const int wrappedRight = Tap(Key::Right);
    const int second = Tap(Key::Right);
    Tap(Key::Left);
    const int random = Tap(Key::Left);
    Tap(Key::Z);
    Tap(Key::Z);
    RunVersus();
    EXPECT_EQ(DrawnAt(1, 0, 307), "DATA\\st1.png");
    // Left from field 0 is the random entry, whose preview is drawn at random.
    EXPECT_EQ(DrawnAt(wrappedLeft, 0, 307), "DATA\\st8.png");
    EXPECT_EQ(DrawnAt(wrappedRight, 0, 307), "DATA\\st1.png");
    EXPECT_EQ(DrawnAt(second, 0, 307), "DATA\\st2.png");
    EXPECT_EQ(DrawnAt(random, 0, 307), "DATA\\st8.png");
    // The random field is drawn once both characters are chosen.
    EXPECT_EQ(fieldType, 7);
    EXPECT_EQ(fieldTag, 7);
}

TEST_F(SelectionTest, ClosingTheWindowQuitsAfterTheFrame) {
    Players(1, 0);
    headless::SetFrameLimit(10);
    RunVersusSelect();
    EXPECT_EQ(gameState, kStateQuit);
    EXPECT_EQ(headless::PresentedFrames(), 11);
    EXPECT_NE(imageHandles[0], -1);
}

TEST_F(SelectionTest, TwoHumansOnOneKeyboardChooseEachWithTheirOwnKeys) {
    Players(0, 0);
    for (int i = 0; i < 3; ++i) Tap(Key::Down);
    Tap(Key::Z);  // side 0: character 4
    // Side 1 chooses now: the first player's keys do nothing, the second player's move on.
    Tap(Key::Down);
    Tap(Key::X);
    Tap(Key::Z);
    const int moved = Tap(Key::K);
    Tap(Key::I);
    Tap(Key::K);
    const int chose = Tap(Key::F);
    RunVersus();
    EXPECT_EQ(headless::PresentedFrames(), chose);
    EXPECT_EQ(ArrowY(moved), 235);
    EXPECT_EQ(fighters[0].character, 4);
    EXPECT_EQ(fighters[1].character, 5);
    EXPECT_EQ(fighters[0].hp, 200);  // two humans: the values after the slash
    EXPECT_EQ(fighters[1].hp, 160);
    // The hint line names the second player's keys.
    bool named = false;
    for (const auto& call : headless::CallsOf(CallKind::TextWithFont, chose)) {
        named |= call.text == "2P on the keyboard: I J K L move, F decide, G cancel";
    }
    EXPECT_TRUE(named);
}

TEST_F(SelectionTest, TwoHumansOnOneKeyboardSide1CancelsWithItsOwnKey) {
    Players(0, 0);
    Tap(Key::Z);
    const int stillChosen = Tap(Key::X);
    Tap(Key::G);                      // side 1's cancel undoes side 0's choice
    const int back = Tap(Key::Down);  // side 0 chooses again
    headless::SetFrameLimit(frame_);
    RunVersusSelect();
    EXPECT_EQ(DrawnAt(stillChosen, 250, 100), "DATA\\G.png");
    EXPECT_EQ(ArrowY(back), 115);
    EXPECT_EQ(fighters[0].character, 0);
}

TEST_F(SelectionTest, TwoHumansSide1CancelsItsOwnPhaseWithItsJoypad) {
    Players(0, 1);
    Tap(Key::Z);
    // Side 0's cancel key does nothing now; side 1's cancel button undoes side 0's choice.
    Tap(Key::X);
    const int stillChosen = frame_;
    TapPad(kPadCancel);
    const int after = frame_;
    headless::SetFrameLimit(after);
    RunVersusSelect();
    EXPECT_EQ(DrawnAt(stillChosen, 250, 100), "DATA\\G.png");
    EXPECT_EQ(fighters[0].character, 0);
    EXPECT_EQ(gameState, kStateQuit);
}

TEST_F(SelectionTest, StoryPlayerChoosesAmongThreeCharacters) {
    struct Case {
        std::vector<Key> keys;
        int16_t character, hp, maxHp;
    };
    const Case cases[] = {
        {{Key::Z}, 1, 180, 200},
        {{Key::Down, Key::Z}, 2, 150, 170},
        // Up from the first row is the random row; its decide moves the arrow (draw: 2).
        {{Key::Up, Key::Z, Key::Z}, 3, 150, 170},
        // Down from the random row wraps to the first.
        {{Key::Up, Key::Down, Key::Z}, 1, 180, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "character " << c.character);
        SetUp();
        gameState = kStateStory;
        difficulty = 3;
        headless::CycleRandom({2});
        int chose = 0;
        for (Key key : c.keys) chose = Tap(key);
        headless::SetFrameLimit(frame_ + 5);
        RunStorySelect();
        EXPECT_EQ(headless::PresentedFrames(), chose);
        EXPECT_EQ(fighters[0].character, c.character);
        EXPECT_EQ(fighters[0].hp, c.hp);
        EXPECT_EQ(fighters[0].maxHp, c.maxHp);
        EXPECT_EQ(fighters[1].character, 0);
        EXPECT_EQ(gameState, kStateStory);
        TearDown();
    }
}

}  // namespace
