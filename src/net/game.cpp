/*
 * Turns an agreed online start into calls on the battle code, and brings the program back to the
 * title afterwards. Both ways in seed the random draws before any battle code runs, since the two
 * machines stay alike only if they draw the same numbers.
 */
#include "net/game.h"

#include <cstdio>

#include "battle/chosen_battle.h"
#include "net/overlay.h"
#include "net/session.h"
#include "platform/platform.h"

namespace net {

void PlayOnlineGame(const OnlineStart& start) {
    SeedRandomDraws(start.seed);
    BattleChoice choice;
    choice.mode = BattleChoice::Mode::Versus;
    choice.noTimeLimit = start.noTimeLimit != 0;
    // Two players, each on a machine of their own: the selection listens to both sides.
    choice.joypads = 2;
    // Stands when no battle was agreed; a chosen battle replaces it below.
    choice.difficulty = 0;
    if (start.battle) {
        const ChosenBattle& b = *start.battle;
        choice.difficulty = b.difficulty;
        choice.character[0] = b.character[0];
        choice.character[1] = b.character[1];
        choice.field = b.field;
        for (int side = 0; side < 2; ++side) {
            // Zero or less means no value was chosen, and BattleChoice keeps its own default for
            // that side.
            if (b.hp[side] > 0) choice.hp[side] = b.hp[side];
        }
    }
    RunChosenBattle(choice);
}

bool JoinOnlineGame(const OnlineStart& start, const BattleAsItStands& state, std::string& error) {
    SeedRandomDraws(start.seed);
    // One chosen battle ends with its result, as RunChosenBattle runs it.
    return JoinBattle(state, start.noTimeLimit != 0, start.battle.has_value(), error);
}

bool BattleFrameNext() {
    return BattleOnScreen();
}

void ReturnToTitle(bool windowClosed) {
    LeaveChosenBattles(windowClosed);
}

std::optional<PlayerInput> LocalComputerInput(int side, int level) {
    return ComputerDecision(side, level);
}

bool HostNoTimeLimit() {
    return ::NoTimeLimitSet();
}

// The way back to the title is set before the observer hears of the end. The observer may be null,
// and an empty message shows nothing.
void CloseOnlineGame(OnlineEnd end, const std::string& message, OnlineObserver* observer) {
    ReturnToTitle(end == OnlineEnd::WindowClosed);
    if (observer) observer->Ended(end, message);
    if (!message.empty()) {
        std::fprintf(stderr, "skyduel: %s\n", message.c_str());
        TellOverTitle(message);
    }
}

}  // namespace net
