// The online screen's meetings as the game has them: net::Meeting, through the lobby and on this
// network.
#include "net/meeting/meeting.h"
#include "online/online_screen.h"

namespace online {
namespace {

// Puts a net::Meeting behind the calls a page makes. Met and Failed both compare the one Step, so
// they cannot hold together. The meeting is owned here and used without a null check, so this is
// built only around one that exists.
class LobbyMeeting : public PendingMeeting {
  public:
    explicit LobbyMeeting(std::unique_ptr<net::Meeting> meeting) : m_(std::move(meeting)) {}
    void Service(int waitMs) override { m_->Service(waitMs); }
    std::string StepText() const override { return net::MeetingStepText(m_->Step()); }
    bool Met() const override { return m_->Step() == net::MeetingStep::Met; }
    bool Failed() const override { return m_->Step() == net::MeetingStep::Failed; }
    std::string FailureText() const override { return m_->FailureText(); }
    net::MeetingFailure Failure() const override { return m_->Failure(); }
    std::string Notice() const override { return m_->Notice(); }
    bool Host() const override { return m_->Host(); }
    std::optional<std::string> RoomCode() const override { return m_->RoomCode(); }
    std::vector<std::string> LanAddresses() const override { return m_->LanAddresses(); }
    std::shared_ptr<net::MetPlayer> TakeMet() override {
        // The player is kept here as well as handed out, because InputDelay reads the round trip
        // from it.
        met_ = m_->TakeMet();
        return met_;
    }
    int InputDelay() const override {
        // Before TakeMet has run there is no round trip to read and 0 stands in, so the delay is
        // asked for after the player is taken.
        return net::InputDelayForRoundTrip(met_ ? met_->roundTripMs : 0);
    }
    void Cancel() override { m_->Cancel(); }

  private:
    std::unique_ptr<net::Meeting> m_;
    std::shared_ptr<net::MetPlayer> met_;
};

}  // namespace

OnlineScreenSetup LobbyScreenSetup(const net::MeetingSettings& settings) {
    OnlineScreenSetup setup;
    setup.lobby = settings.lobby;
    setup.gamePort = settings.port;
    setup.punchTtl = settings.punchTtl;
    // The settings are captured by value, since a page calls this after LobbyScreenSetup has
    // returned. Only JoinByCode reads the code.
    setup.meetings = [settings](MeetingKind kind,
                                const std::string& code) -> std::unique_ptr<PendingMeeting> {
        std::unique_ptr<net::Meeting> meeting;
        switch (kind) {
            case MeetingKind::Host:
                meeting = net::Meeting::HostRoom(settings);
                break;
            case MeetingKind::JoinByCode:
                meeting = net::Meeting::JoinRoom(settings, code);
                break;
            case MeetingKind::Quick:
                meeting = net::Meeting::QuickMatch(settings);
                break;
        }
        // MeetingPage answers a null meeting with a failure page.
        if (!meeting) return nullptr;
        return std::make_unique<LobbyMeeting>(std::move(meeting));
    };
    return setup;
}

}  // namespace online
