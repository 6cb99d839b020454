// A recorded online game played again without the network: both sides' inputs are known from
// the start, so no frame waits and nothing is predicted; the frames settle as they did.
#include <algorithm>

#include "net/game.h"
#include "net/session.h"
#include "platform/platform.h"
#include "platform/rerun.h"
#include "shell/input.h"
#include "shell/pacing.h"

namespace net {
namespace {

class Replay {
  public:
    Replay(const RecordedSession& session, OnlineObserver* observer)
        : session_(session), observer_(observer) {}

    void Run() {
        CoreConfig config;
        config.localSide = session_.start.localSide;
        for (int side = 0; side < 2; ++side) {
            config.inputDelay[side] = session_.start.inputDelay[side];
            config.computerLevel[side] = session_.start.computerLevel[side];
        }
        core_.emplace(config);
        core_->SetSettledHook([this](uint32_t frame, const InputBits(&bits)[2]) {
            if (observer_) observer_->FrameSettled(frame, bits);
        });
        if (observer_) observer_->Started(session_.start);
        InstallSharedControls(&core_->Controls());
        replaying = this;
        SetFrameStartHook(FrameStarts);
        PlayOnlineGame(session_.start);
        SetFrameStartHook(nullptr);
        replaying = nullptr;
        if (!left_) core_->Finish();
        InstallSharedControls(nullptr);
        rerun::End();
        if (observer_) observer_->Ended(OnlineEnd::Finished, "");
        ReturnToTitle(ProcessMessage() == -1);
    }

  private:
    static void FrameStarts() {
        if (replaying) replaying->FrameStart();
    }

    void FrameStart() {
        if (left_) return;
        // Every input is known: a frame waits for nothing.
        const uint32_t upTo =
            std::min<uint32_t>(core_->Frame() + kMaxRollback + 1, session_.frames);
        for (int side = 0; side < 2; ++side) {
            const auto& bits = session_.inputs[side];
            for (uint32_t frame = core_->KnownThrough(side) + 1; frame <= upTo; ++frame) {
                core_->AddInput(side, frame, frame <= bits.size() ? bits[frame - 1] : 0);
            }
        }
        if (core_->Frame() >= session_.frames || !core_->Prepare(BattleFrameNext())) {
            // The recording ends here: the game leaves as the session did.
            core_->Finish();
            left_ = true;
            leaving_.leave = 1;
            InstallSharedControls(&leaving_);
            rerun::End();
        }
    }

    static inline Replay* replaying = nullptr;
    const RecordedSession& session_;
    OnlineObserver* observer_;
    std::optional<RollbackCore> core_;
    SharedControls leaving_{};
    bool left_ = false;
};

}  // namespace

void ReplayOnlineGame(const RecordedSession& session, OnlineObserver* observer) {
    Replay replay(session, observer);
    replay.Run();
}

}  // namespace net
