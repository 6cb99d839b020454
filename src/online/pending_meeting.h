// A meeting through the lobby as the online screen sees it while it waits: the step it is on,
// the room code once it may be shown, how it ended. The real one is net::Meeting
// (lobby_meeting.cpp); the screen's tests put one of their own in its place, so the screen's
// pages are tried with meetings that do what the test says.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/meeting/meeting.h"
#include "net/session.h"

namespace online {

class PendingMeeting {
  public:
    virtual ~PendingMeeting() = default;
    // Sends what is due and reads what came, waiting at most `waitMs`.
    virtual void Service(int waitMs) = 0;
    // What the waiting screen says the meeting is doing ("Asking the lobby...").
    virtual std::string StepText() const = 0;
    virtual bool Met() const = 0;
    virtual bool Failed() const = 0;
    virtual std::string FailureText() const = 0;
    virtual net::MeetingFailure Failure() const = 0;
    // Words for a meeting that goes on with less than it asked for ("" none).
    virtual std::string Notice() const = 0;
    // This side's role: known from the start, but for a quick match only once it is met.
    virtual bool Host() const = 0;
    virtual std::optional<std::string> RoomCode() const = 0;
    virtual std::vector<std::string> LanAddresses() const = 0;
    // Once met: what the online game runs over, and the input delay its round trip asks for.
    virtual std::shared_ptr<net::MetPlayer> TakeMet() = 0;
    virtual int InputDelay() const = 0;
    // The player backed out: the lobby is told, anything opened on the router is closed.
    virtual void Cancel() = 0;
};

enum class MeetingKind { Host, JoinByCode, Quick };

// Starts a meeting of `kind` (`code` for a join). Empty: the game has no meeting through a
// lobby, and the screen offers only the ways that need none.
using MeetingMaker =
    std::function<std::unique_ptr<PendingMeeting>(MeetingKind kind, const std::string& code)>;

}  // namespace online
