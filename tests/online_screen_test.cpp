// The online screen, played on the scripted backend: opened from the title with N or joypad 1's
// Y and left with Escape; a room code typed (look-alikes refused) or made with a joypad alone
// on the grid; a host's code shown once its meeting may show it; a failed meeting's words and
// what to try, kept until the player backs out; a met player's game started over the met
// datagrams. The meetings here are the test's own, standing in for the lobby.
#include "online/online_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "online/text_entry.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "replay/scenario.h"
#include "runner.h"
#include "shell/globals.h"
#include "support/game_fixture.h"

namespace {

using headless::CallKind;
using headless::Key;
using online::MeetingKind;
using online::TextEntry;

// --- the entry ---------------------------------------------------------------------------------

constexpr online::EntryLayout kCode{"23456789ABCDEFGHJKMNPQRSTUVWXYZ", 8, 6, false};

TEST(TextEntry, TypingTakesOnlyTheAlphabetAndAFullCodeGoesOn) {
    TextEntry entry(kCode);
    for (char c : std::string("k7O0qI1m2L")) entry.Type(c);  // look-alikes refused
    EXPECT_EQ(entry.Text(), "K7QM2");
    EXPECT_FALSE(entry.ActionRow(entry.Row()));
    EXPECT_TRUE(entry.Type('x'));
    EXPECT_EQ(entry.Text(), "K7QM2X");
    // Full: nothing more goes in, and the cursor waits on the action, so decide goes on.
    EXPECT_FALSE(entry.Type('A'));
    EXPECT_TRUE(entry.ActionRow(entry.Row()));
    EXPECT_EQ(entry.Column(), TextEntry::kActionCell);
    EXPECT_EQ(entry.Choose(), TextEntry::Chosen::Done);
    EXPECT_TRUE(entry.Erase());
    EXPECT_EQ(entry.Text(), "K7QM2");
}

// The grid of the code: 2..9 / A..H / J..S / T..Z (seven) / Erase, Join.
TEST(TextEntry, TheCursorWrapsAndKeepsItsPlaceBetweenRowsOfOtherLengths) {
    struct Case {
        const char* moves;  // l r u d
        int row;
        int column;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"l", 0, 7},   // wraps round the row
        {"u", 4, 0},   // up from the top: the action row, on Erase
        {"uu", 3, 0},  // from Erase back over the left half
        {"rrrrrrrd", 1, 7},
        {"rrrrrrrdd", 2, 7},
        {"rrrrrrrddd", 3, 6},    // the short row: its last cell
        {"rrrrrrrdddd", 4, 1},   // right half: Join
        {"rrrrrrrddddd", 0, 7},  // from Join down round to the right end of the top row
        {"ddddr", 4, 1},
        {"ddddrr", 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moves);
        TextEntry entry(kCode);
        for (const char* m = c.moves; *m; ++m) {
            entry.Move(*m == 'r' ? 1 : *m == 'l' ? -1 : 0, *m == 'd' ? 1 : *m == 'u' ? -1 : 0);
        }
        EXPECT_EQ(entry.Row(), c.row);
        EXPECT_EQ(entry.Column(), c.column);
        EXPECT_EQ(entry.ColumnsIn(3), 7);
    }
}

TEST(TextEntry, KeysTypeTheirCharacter) {
    struct Case {
        GameKey key;
        char typed;
    };
    const Case cases[] = {
        {GameKey::A, 'A'},
        {GameKey::Z, 'Z'},
        {GameKey::Digit0, '0'},
        {GameKey::Digit7, '7'},
        {GameKey::Keypad7, '7'},
        {GameKey::Keypad0, '0'},
        {GameKey::Period, '.'},
        {GameKey::KeypadPeriod, '.'},
        {GameKey::Minus, '-'},
        {GameKey::Semicolon, ':'},
        {GameKey::LeftBracket, '['},
        {GameKey::RightBracket, ']'},
        {GameKey::Up, 0},
        {GameKey::Enter, 0},
        {GameKey::Space, 0},
        {GameKey::F1, 0},
        {GameKey::Backspace, 0},
        {GameKey::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(GameKeyName(c.key)));
        EXPECT_EQ(online::TypedCharacter(c.key), c.typed);
    }
}

// --- the screen --------------------------------------------------------------------------------

// Joypad 1's bits as the screen reads them.
constexpr uint32_t kPadDown = 1u << 0, kPadLeft = 1u << 1, kPadUp = 1u << 3;
constexpr uint32_t kPadA = 1u << 6, kPadB = 1u << 10, kPadY = 1u << 11;

// What a test's meeting did, and what it is told to do after so many frames of being served.
struct MeetingScript {
    MeetingKind kind = MeetingKind::Host;
    std::string code;
    int serviced = 0;
    bool cancelled = false;
    int codeAfter = -1;  // the room code may be shown
    int failAfter = -1;
    std::string failure;
    net::MeetingFailure failureKind = net::MeetingFailure::None;
    std::string notice;
    int metAfter = -1;
    std::shared_ptr<net::MetPlayer> met;
};

class ScriptedMeeting : public online::PendingMeeting {
  public:
    explicit ScriptedMeeting(std::shared_ptr<MeetingScript> script) : s_(std::move(script)) {}
    void Service(int) override { ++s_->serviced; }
    std::string StepText() const override {
        return s_->serviced < 3 ? "Asking the lobby..." : "Waiting for the other player...";
    }
    bool Met() const override { return s_->metAfter >= 0 && s_->serviced > s_->metAfter; }
    bool Failed() const override { return s_->failAfter >= 0 && s_->serviced > s_->failAfter; }
    std::string FailureText() const override { return s_->failure; }
    net::MeetingFailure Failure() const override { return s_->failureKind; }
    std::string Notice() const override { return s_->notice; }
    bool Host() const override { return s_->kind == MeetingKind::Host; }
    std::optional<std::string> RoomCode() const override {
        if (s_->codeAfter < 0 || s_->serviced <= s_->codeAfter) return std::nullopt;
        return "K7QM2X";
    }
    std::vector<std::string> LanAddresses() const override { return {"192.168.1.20:7650"}; }
    std::shared_ptr<net::MetPlayer> TakeMet() override { return std::move(s_->met); }
    int InputDelay() const override { return 3; }
    void Cancel() override { s_->cancelled = true; }

  private:
    std::shared_ptr<MeetingScript> s_;
};

class OnlineScreenTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        headless::EnableCallLog(true);
        online::OnlineScreenSetup setup;
        setup.lobby = "lobby.test:7651";
        setup.meetings = [this](MeetingKind kind, const std::string& code) {
            auto script = std::make_shared<MeetingScript>(std::move(next));
            script->kind = kind;
            script->code = code;
            started.push_back(script);
            return std::make_unique<ScriptedMeeting>(script);
        };
        online::SetOnlineScreen(std::move(setup));
        headless::SetJoypadCount(1);
    }
    void TearDown() override {
        online::SetOnlineScreen({});
        GameTest::TearDown();
    }

    // Held on `frame` and the next: a menu acts on the release two frames later; a page that
    // types takes the key on `frame` itself.
    void Tap(Key key, int frame) { headless::HoldKey(key, frame, frame + 1); }
    void TapPad(uint32_t bits, int frame) { headless::HoldPadBits(1, bits, frame, frame + 1); }

    void Run(int frames) {
        headless::SetFrameLimit(frames);
        gameState = kStateTitle;
        online::RunOnlineScreen();
    }

    static std::string TextsOf(int frame) {
        std::string texts;
        for (const auto& call : headless::CallsOf(CallKind::TextWithFont, frame)) {
            texts += call.text + "\n";
        }
        return texts;
    }
    static bool Shows(int frame, const std::string& text) {
        return TextsOf(frame).find(text) != std::string::npos;
    }
    // The code boxes' letters of a frame, in order (each drawn alone).
    static std::string BoxLetters(int frame) {
        std::string letters;
        for (const auto& call : headless::CallsOf(CallKind::TextWithFont, frame)) {
            if (call.text.size() == 1 && call.y < 220) letters += call.text;
        }
        return letters;
    }

    static std::string Trace(const std::string& script) {
        replay::Scenario scenario;
        EXPECT_FALSE(replay::ParseScenario(script + "trace screens\n", scenario));
        std::ostringstream out;
        EXPECT_EQ(sim::RunScenario(scenario, out), 0);
        return out.str();
    }

    MeetingScript next;  // what the next meeting started will do
    std::vector<std::shared_ptr<MeetingScript>> started;
};

TEST_F(OnlineScreenTest, OpensFromTheTitleWithNOrYAndEscapeOrCancelBacksOut) {
    const std::string expected =
        "{\"frame\":1,\"gameState\":0,\"screen\":\"title\"}\n"
        "{\"frame\":8,\"gameState\":0,\"screen\":\"online\"}\n"
        "{\"frame\":23,\"gameState\":0,\"screen\":\"title\"}\n"
        "{\"frame\":31,\"gameState\":1,\"screen\":\"title\"}\n";
    EXPECT_EQ(Trace("frames 30\nkey 5-6 N\nkey 20-21 Escape\n"), expected);
    EXPECT_EQ(Trace("frames 30\njoypads 1\npad 1 5-6 11\npad 1 20-21 10\n"), expected);
    // In a submenu of the title N opens nothing: the title's modes start from its top.
    EXPECT_EQ(Trace("frames 30\nkey 3-4 Z\nkey 8-9 N\n"),
              "{\"frame\":1,\"gameState\":0,\"screen\":\"title\"}\n"
              "{\"frame\":31,\"gameState\":1,\"screen\":\"title\"}\n");
}

TEST_F(OnlineScreenTest, ATypedCodeJoinsItsRoomAndAFailureStaysUntilBackedOut) {
    next.failAfter = 4;
    next.failure = "No room has the code K7QM2X: it is unknown or has expired.";
    next.failureKind = net::MeetingFailure::UnknownCode;
    Tap(Key::Down, 3);  // Join by code (5)
    Tap(Key::Z, 7);     // (9)
    // The entry types: each key counts on the frame it goes down.
    const Key typed[] = {Key::K, Key::Digit7, Key::O, Key::Q, Key::M, Key::Digit2, Key::X};
    int frame = 12;
    for (Key key : typed) {
        Tap(key, frame);
        frame += 3;
    }
    Tap(Key::Enter, 34);
    Tap(Key::X, 48);  // the failure page: back to the entry (50)
    Tap(Key::Backspace, 54);
    Tap(Key::Escape, 58);  // to the menu (60)
    Tap(Key::Escape, 64);  // out (66)
    Run(100);
    EXPECT_EQ(BoxLetters(17), "K7");  // O is no letter of a code
    EXPECT_EQ(BoxLetters(33), "K7QM2X");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]->kind, MeetingKind::JoinByCode);
    EXPECT_EQ(started[0]->code, "K7QM2X");
    EXPECT_TRUE(Shows(36, "Joining the room K7QM2X.")) << TextsOf(36);
    EXPECT_TRUE(Shows(36, "Asking the lobby...")) << TextsOf(36);
    // The meeting's words, and what to try: the code was the trouble.
    EXPECT_TRUE(Shows(45, "No room has the code K7QM2X: it is unknown or has expired."))
        << TextsOf(45);
    EXPECT_TRUE(Shows(45, "Check the code with your friend")) << TextsOf(45);
    EXPECT_TRUE(Shows(49, "No room has the code")) << "the words stay until backed out";
    EXPECT_EQ(BoxLetters(52), "K7QM2X") << "back on the entry, the code kept";
    EXPECT_EQ(BoxLetters(56), "K7QM2");
    EXPECT_FALSE(started[0]->cancelled) << "a failed meeting has nothing to call off";
    EXPECT_EQ(headless::PresentedFrames(), 66);
    EXPECT_EQ(gameState, kStateTitle);
}

TEST_F(OnlineScreenTest, AJoypadAloneMakesACodeOnTheGrid) {
    int frame = 3;
    auto pad = [&](uint32_t bits) {
        TapPad(bits, frame);
        frame += 4;
    };
    pad(kPadDown);  // Join by code
    pad(kPadA);
    pad(kPadA);     // 2
    pad(kPadA);     // 2
    pad(kPadUp);    // round to Erase
    pad(kPadUp);    // T
    pad(kPadA);     // T
    pad(kPadLeft);  // round to Z
    pad(kPadA);     // Z
    pad(kPadB);     // erased
    pad(kPadDown);  // Join
    pad(kPadA);     // three characters: not yet
    const int refused = frame;
    pad(kPadUp);  // Z
    pad(kPadA);
    pad(kPadA);
    pad(kPadA);  // full: the cursor on Join
    pad(kPadA);  // join
    Run(frame + 5);
    EXPECT_TRUE(Shows(refused, "A room code has six characters")) << TextsOf(refused);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]->kind, MeetingKind::JoinByCode);
    EXPECT_EQ(started[0]->code, "22TZZZ");
}

TEST_F(OnlineScreenTest, AHostSeesTheCodeOnceItMayBeShownAndEscapeCallsTheMeetingOff) {
    next.codeAfter = 6;
    next.notice = "The lobby does not answer: players on this network can still join.";
    Tap(Key::Z, 3);  // Host a game (5)
    Tap(Key::Escape, 30);
    Run(40);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]->kind, MeetingKind::Host);
    EXPECT_EQ(BoxLetters(8), "") << "no code before the meeting may show it";
    EXPECT_TRUE(Shows(6, "Asking the lobby...")) << TextsOf(6);
    EXPECT_EQ(BoxLetters(20), "K7QM2X");
    EXPECT_TRUE(Shows(20, "Give your friend this room code")) << TextsOf(20);
    EXPECT_TRUE(Shows(20, "Waiting for the other player...")) << TextsOf(20);
    EXPECT_TRUE(Shows(20, "192.168.1.20:7650")) << TextsOf(20);
    EXPECT_TRUE(Shows(20, "The lobby does not answer")) << TextsOf(20);
    EXPECT_TRUE(started[0]->cancelled);
    EXPECT_TRUE(Shows(34, "Host a game")) << "back on the menu: " << TextsOf(34);
    EXPECT_TRUE(Shows(34, "Lobby: lobby.test:7651")) << TextsOf(34);
}

// Met: the online game starts as the host's, over the datagrams the meeting found (the
// opening's own screen waits for the joiner's first word on them); Escape there gives up, and
// the player is back on the menu, the meeting used up.
TEST_F(OnlineScreenTest, AMetMeetingStartsTheGameOverTheMetDatagrams) {
    net::UdpSocket socket;
    std::string error;
    ASSERT_TRUE(socket.Listen("127.0.0.1", 0, error)) << error;
    next.metAfter = 2;
    next.met = std::make_shared<net::MetPlayer>();
    next.met->datagrams = std::make_unique<net::SocketDatagrams>(std::move(socket));
    next.met->path = "punched";
    std::weak_ptr<net::MetPlayer> met = next.met;
    Tap(Key::Z, 3);  // Host a game (5)
    headless::HoldKey(Key::Escape, 14, 15);
    Run(40);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_FALSE(started[0]->met) << "the game took the met player";
    EXPECT_TRUE(met.expired()) << "and let it go when it ended";
    // The game's own opening: the player is found, so no address to hand a friend is shown.
    EXPECT_TRUE(Shows(12, "Online versus: the other player is found, connecting..."))
        << TextsOf(12);
    EXPECT_FALSE(Shows(12, "Your friend starts:")) << TextsOf(12);
    EXPECT_TRUE(Shows(30, "Host a game")) << TextsOf(30);
    EXPECT_TRUE(Shows(30, "Quick match")) << TextsOf(30);
    EXPECT_FALSE(started[0]->cancelled);
}

}  // namespace
