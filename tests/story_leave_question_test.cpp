// Escape (or Start) in a story scene asks "Back to the title?": Yes ends the story for the
// title, No (or cancel, or Escape again) goes on from the same step, and while the question is
// open the story stands still and its keys do nothing to it.
#include <gtest/gtest.h>

#include <string>

#include "story_fixture.h"

namespace {

using headless::CallKind;
using headless::Key;

bool AsksOn(int frame) {
    for (const auto& call : headless::CallsOf(CallKind::TextWithFont, frame)) {
        if (call.text == "Back to the title?") return true;
    }
    return false;
}

TEST_F(StoryTest, EscapeAsksAndYesGoesBackToTheTitle) {
    Hold(Key::Escape, 3, 4);  // asks from frame 5
    Hold(Key::Right, 8, 8);   // the arrow to Yes (9)
    Hold(Key::Z, 11, 12);     // Yes (13)
    Run(1, 13, 40);
    EXPECT_FALSE(AsksOn(4));
    for (int frame = 5; frame <= 12; ++frame) EXPECT_TRUE(AsksOn(frame)) << frame;
    EXPECT_EQ(gameState, kStateBackToTitle);
    EXPECT_EQ(headless::PresentedFrames(), 12);  // the story leaves on the answer's frame
    EXPECT_EQ(steps[12], 13);                    // nothing moved on meanwhile
}

// The question opens on No: a stray Escape and decide never lose the story. No, cancel and
// Escape again each go on from the same step, and the decide that answers does not advance.
TEST_F(StoryTest, NoCancelOrEscapeAgainGoOnFromTheSameStep) {
    struct Case {
        const char* what;
        Key key;
    };
    for (const Case& c :
         {Case{"No", Key::Z}, Case{"cancel", Key::X}, Case{"Escape", Key::Escape}}) {
        SCOPED_TRACE(c.what);
        headless::Reset();
        headless::EnableCallLog(true);
        Hold(Key::Escape, 3, 4);  // asks from frame 5
        Hold(Key::LShift, 6, 8);  // fast-forward does nothing while asked
        Hold(c.key, 10, 11);      // answered on 12
        Hold(Key::Z, 20, 21);     // the story goes on: advances on 22
        Run(1, 13, 30);
        EXPECT_TRUE(AsksOn(11));
        EXPECT_FALSE(AsksOn(12));
        for (int frame = 1; frame <= 21; ++frame) EXPECT_EQ(steps[frame], 13) << frame;
        EXPECT_EQ(steps[22], 14);
        EXPECT_EQ(gameState, kStateStory);
    }
}

// A joypad player asks with Start and answers with the stick and the decide button.
TEST_F(StoryTest, StartOnAJoypadAsksAndThePadAnswers) {
    headless::SetJoypadCount(1);
    headless::HoldPadBits(1, 1u << 13, 3, 4);   // Start: asks from 5
    headless::HoldPadBits(1, 1u << 1, 7, 7);    // left: Yes (8)
    headless::HoldPadBits(1, 1u << 6, 10, 10);  // decide: Yes (11)
    Run(1, 13, 40);
    EXPECT_TRUE(AsksOn(5));
    EXPECT_EQ(gameState, kStateBackToTitle);
    EXPECT_EQ(headless::PresentedFrames(), 10);
}

}  // namespace
