/*
 * Runs a lobby meeting to its end, blocking the caller before any game frame runs. The scenario's
 * net line becomes the meeting's settings, its role picks the kind of meeting, and a loop services
 * that until it has met or failed. RunNetScenario hands the result to the online session, or ends
 * the run when it holds no player.
 */
#include "lobby_meeting.h"

#include <iostream>
#include <string>

#include "net/meeting/meeting.h"

namespace sim {

bool MeetsThroughLobby(const replay::NetLine& line) {
    using Role = replay::NetLine::Role;
    return line.role == Role::HostRoom || line.role == Role::JoinRoom || line.role == Role::Quick;
}

MetThroughLobby MeetThroughLobby(const replay::NetLine& line, std::ostream& out) {
    using Role = replay::NetLine::Role;
    net::MeetingSettings settings;
    settings.lobby = line.lobby.empty() ? net::BuildDefaultLobby() : line.lobby;
    settings.port = uint16_t(line.port);
    settings.punchTtl = line.punchTtl;
    settings.portMapping = line.portMapping;
    // Announced on the machine's network only when the scenario says so (net announce).
    settings.announce = line.announce;
    // Any role but the two room ones falls to quick match, so MeetsThroughLobby must be asked
    // first.
    std::unique_ptr<net::Meeting> meeting =
        line.role == Role::HostRoom   ? net::Meeting::HostRoom(settings)
        : line.role == Role::JoinRoom ? net::Meeting::JoinRoom(settings, line.roomCode)
                                      : net::Meeting::QuickMatch(settings);
    bool codeShown = false;
    std::string notice;
    // A host waits for ever, as `net host` does; the test around it bounds the run.
    while (meeting->Step() != net::MeetingStep::Met &&
           meeting->Step() != net::MeetingStep::Failed) {
        meeting->Service(10);
        if (!codeShown && meeting->RoomCode()) {
            out << "{\"room\":\"" << *meeting->RoomCode() << "\"}\n";
            // The loop may go on waiting for long; unflushed, the code could sit in the buffer
            // meanwhile.
            out.flush();
            codeShown = true;
        }
        // An emptied notice is remembered too, so the same text coming back afterwards is printed
        // again.
        if (meeting->Notice() != notice) {
            notice = meeting->Notice();
            if (!notice.empty()) std::cerr << "skyduel-sim: " << notice << "\n";
        }
    }
    MetThroughLobby met;
    if (meeting->Step() == net::MeetingStep::Failed) {
        std::cerr << "skyduel-sim: " << meeting->FailureText() << "\n";
        return met;
    }
    met.host = meeting->Host();
    if (meeting->RoomCode()) met.roomCode = *meeting->RoomCode();
    met.met = meeting->TakeMet();
    return met;
}

}  // namespace sim
