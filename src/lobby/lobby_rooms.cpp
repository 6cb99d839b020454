#include "lobby/lobby_rooms.h"

#include <algorithm>

#include "lobby/room_codes.h"
#include "lobby/turn_credentials.h"

namespace lobby {

Lobby::Lobby(LobbyLimits limits, std::function<uint8_t()> randomByte,
             std::optional<TurnServer> turn, SharedRooms* shared)
    : limits_(limits),
      randomByte_(std::move(randomByte)),
      turn_(std::move(turn)),
      shared_(shared) {}

// The address's rate: a token per message, refilled at messagesPerSecond. A new address is
// taken while the table has room; past that the lobby answers only the addresses it knows
// until the quiet ones are forgotten.
Lobby::Client* Lobby::Admit(const Address& from, int64_t nowMs) {
    const Address key = from.WithoutPort();
    auto it = clients_.find(key);
    if (it == clients_.end()) {
        if (clients_.size() >= limits_.maxClients) return nullptr;
        Client fresh;
        fresh.tokens = limits_.messageBurst;
        fresh.lastMs = nowMs;
        it = clients_.emplace(key, std::move(fresh)).first;
    }
    Client& c = it->second;
    const int64_t elapsed = std::max<int64_t>(0, nowMs - c.lastMs);
    c.tokens = std::min(limits_.messageBurst,
                        c.tokens + static_cast<double>(elapsed) * limits_.messagesPerSecond / 1000);
    c.lastMs = std::max(c.lastMs, nowMs);
    if (c.tokens < 1) return nullptr;
    c.tokens -= 1;
    return &c;
}

std::vector<Outgoing> Lobby::Receive(const Address& from, const uint8_t* data, size_t size,
                                     int64_t nowMs, int64_t unixSeconds) {
    std::vector<Outgoing> out;
    ++counts_.received;
    if (!from.Known() || from.port == 0) {
        ++counts_.malformed;
        return out;
    }
    Client* client = Admit(from, nowMs);
    if (client == nullptr) {
        ++counts_.flooded;
        return out;
    }
    const std::optional<Message> message = Decode(data, size);
    if (!message) {
        ++counts_.malformed;
        return out;
    }
    if (const auto* m = std::get_if<HostRoom>(&*message)) {
        Host(from, *m, nowMs, out);
    } else if (const auto* m = std::get_if<JoinRoom>(&*message)) {
        Join(from, *client, *m, nowMs, unixSeconds, out);
    } else if (const auto* m = std::get_if<QuickMatch>(&*message)) {
        Quick(from, *m, nowMs, unixSeconds, out);
    } else if (std::holds_alternative<Leave>(*message)) {
        LeaveAll(from);
    } else {
        ++counts_.malformed;  // what the lobby itself sends is never taken from a client
    }
    return out;
}

bool Lobby::Resend(const Address& from, uint32_t nonce, std::vector<Outgoing>& out) const {
    const auto it = pairings_.find(from);
    if (it == pairings_.end() || it->second.nonce != nonce) return false;
    out.push_back({from, it->second.matched});
    return true;
}

void Lobby::Refuse(const Address& to, uint32_t nonce, Reason reason, std::vector<Outgoing>& out) {
    ++counts_.refused;
    out.push_back({to, Encode(Refused{nonce, reason})});
}

bool Lobby::RoomLive(const Room& room, int64_t nowMs) const {
    return room.paired ? nowMs - room.pairedMs <= limits_.pairKeptMs
                       : nowMs - room.lastHostMs <= limits_.codeLifetimeMs;
}

std::optional<RoomCode> Lobby::FreshCode() const {
    // With the rooms bounded far below the codes there are, a clash is rare and two are rarer.
    for (int tries = 0; tries < 16; ++tries) {
        const RoomCode code = MakeCode(randomByte_);
        if (rooms_.find(code) == rooms_.end()) return code;
    }
    return std::nullopt;
}

void Lobby::EraseRoom(std::map<RoomCode, Room>::iterator room) {
    const Address host = room->second.host.publicAddress;
    const auto owner = roomOfHost_.find(host);
    if (owner != roomOfHost_.end() && owner->second == room->first) roomOfHost_.erase(owner);
    const auto client = clients_.find(host.WithoutPort());
    if (client != clients_.end() && client->second.roomsHeld > 0) --client->second.roomsHeld;
    // A paired room's shared record expires by itself; a room given up goes at once.
    if (shared_ && !room->second.paired) shared_->Withdraw(room->first);
    rooms_.erase(room);
}

void Lobby::Host(const Address& from, const HostRoom& m, int64_t nowMs,
                 std::vector<Outgoing>& out) {
    if (Resend(from, m.nonce, out)) return;
    const auto held = roomOfHost_.find(from);
    if (held != roomOfHost_.end()) {
        const auto room = rooms_.find(held->second);
        if (room != rooms_.end() && !room->second.paired && room->second.hostNonce == m.nonce &&
            RoomLive(room->second, nowMs)) {
            // The host keeps its room: the code lives on from now.
            room->second.lastHostMs = nowMs;
            if (shared_) {
                const auto paired = shared_->Refresh(room->first, limits_.codeLifetimeMs);
                if (paired) {
                    const auto told = TellHost(room->first, from, *paired, nowMs);
                    if (!told.empty()) {
                        out.insert(out.end(), told.begin(), told.end());
                        return;
                    }
                }
            }
            room->second.host.privateAddress = m.privateAddress;
            const auto seconds = static_cast<uint16_t>(limits_.codeLifetimeMs / 1000);
            out.push_back({from, Encode(RoomMade{m.nonce, room->first, seconds})});
            return;
        }
        // A new request from the same socket: its old room is given up.
        if (room != rooms_.end() && !room->second.paired)
            EraseRoom(room);
        else
            roomOfHost_.erase(held);
    }
    Client& client = clients_[from.WithoutPort()];
    if (client.roomsHeld >= limits_.roomsPerAddress) {
        Refuse(from, m.nonce, Reason::TooManyRooms, out);
        return;
    }
    std::optional<RoomCode> code = rooms_.size() < limits_.maxRooms ? FreshCode() : std::nullopt;
    // Another instance may hold the code: a few more draws (a clash is as rare as locally).
    for (int tries = 0; code && shared_ && tries < 4; ++tries) {
        if (shared_->Publish(*code, {from, m.privateAddress, m.nonce}, limits_.codeLifetimeMs))
            break;
        code = tries < 3 ? FreshCode() : std::nullopt;
    }
    if (!code) {
        Refuse(from, m.nonce, Reason::LobbyFull, out);
        return;
    }
    Room room;
    room.host = {from, m.privateAddress};
    room.hostNonce = m.nonce;
    room.lastHostMs = nowMs;
    rooms_.emplace(*code, room);
    roomOfHost_[from] = *code;
    ++client.roomsHeld;
    const auto seconds = static_cast<uint16_t>(limits_.codeLifetimeMs / 1000);
    out.push_back({from, Encode(RoomMade{m.nonce, *code, seconds})});
}

void Lobby::Join(const Address& from, Client& client, const JoinRoom& m, int64_t nowMs,
                 int64_t unixSeconds, std::vector<Outgoing>& out) {
    if (Resend(from, m.nonce, out)) return;
    // Only a code this address has not just tried counts: a game repeats its request until
    // it is answered.
    if (!client.lastCode || *client.lastCode != m.code) {
        while (!client.joins.empty() && nowMs - client.joins.front() >= 60 * 1000) {
            client.joins.pop_front();
        }
        if (static_cast<int>(client.joins.size()) >= limits_.joinsPerMinute) {
            Refuse(from, m.nonce, Reason::TooManyJoins, out);
            return;
        }
        client.joins.push_back(nowMs);
        client.lastCode = m.code;
    }
    if (shared_) {
        JoinShared(from, m, nowMs, unixSeconds, out);
        return;
    }
    const auto room = rooms_.find(m.code);
    if (room == rooms_.end() || !RoomLive(room->second, nowMs)) {
        Refuse(from, m.nonce, Reason::UnknownCode, out);
        return;
    }
    if (room->second.paired || room->second.host.publicAddress == from) {
        Refuse(from, m.nonce, Reason::RoomFull, out);
        return;
    }
    if (pairings_.size() + 2 > limits_.maxPairings) {
        Refuse(from, m.nonce, Reason::LobbyFull, out);
        return;
    }
    room->second.paired = true;
    room->second.pairedMs = nowMs;
    roomOfHost_.erase(room->second.host.publicAddress);
    Pair(room->first, room->second.host, room->second.hostNonce, {from, m.privateAddress}, m.nonce,
         nowMs, unixSeconds, out);
}

// With several instances the room may be held by any of them: Redis decides who takes it, and
// the host's own instance tells the host.
void Lobby::JoinShared(const Address& from, const JoinRoom& m, int64_t nowMs, int64_t unixSeconds,
                       std::vector<Outgoing>& out) {
    if (pairings_.size() + 2 > limits_.maxPairings) {
        Refuse(from, m.nonce, Reason::LobbyFull, out);
        return;
    }
    SharedRooms::HostRecord host;
    switch (shared_->Take(m.code, host, limits_.pairKeptMs)) {
        case SharedRooms::Taken::Unknown:
            Refuse(from, m.nonce, Reason::UnknownCode, out);
            return;
        case SharedRooms::Taken::Full:
            Refuse(from, m.nonce, Reason::RoomFull, out);
            return;
        case SharedRooms::Taken::Failed:
            Refuse(from, m.nonce, Reason::LobbyFull, out);
            return;
        case SharedRooms::Taken::Yours:
            break;
    }
    if (host.hostPublic == from) {
        Refuse(from, m.nonce, Reason::RoomFull, out);
        return;
    }
    const auto room = rooms_.find(m.code);
    const bool hostIsHere = room != rooms_.end();
    if (hostIsHere) {
        room->second.paired = true;
        room->second.pairedMs = nowMs;
        roomOfHost_.erase(room->second.host.publicAddress);
    }
    std::function<void(const std::vector<uint8_t>&)> tellHost;
    if (!hostIsHere) {
        tellHost = [&](const std::vector<uint8_t>& matched) {
            shared_->TellHost(m.code, host.hostPublic, matched);
        };
    }
    Pair(m.code, {host.hostPublic, host.hostPrivate}, host.hostNonce, {from, m.privateAddress},
         m.nonce, nowMs, unixSeconds, out, tellHost);
}

std::vector<Outgoing> Lobby::TellHost(const RoomCode& code, const Address& host,
                                      const std::vector<uint8_t>& matched, int64_t nowMs) {
    std::vector<Outgoing> out;
    const auto room = rooms_.find(code);
    const std::optional<Message> m = Decode(matched.data(), matched.size());
    const auto* pairing = m ? std::get_if<Matched>(&*m) : nullptr;
    if (room == rooms_.end() || room->second.paired || room->second.host.publicAddress != host ||
        pairing == nullptr || pairing->role != Role::Host ||
        pairing->nonce != room->second.hostNonce || pairings_.size() >= limits_.maxPairings) {
        return out;
    }
    room->second.paired = true;
    room->second.pairedMs = nowMs;
    roomOfHost_.erase(host);
    pairings_[host] = {pairing->nonce, matched, nowMs};
    out.push_back({host, matched});
    return out;
}

std::vector<Outgoing> Lobby::TellWaiting(const Address& player, const std::vector<uint8_t>& matched,
                                         int64_t nowMs) {
    std::vector<Outgoing> out;
    const auto ticket = std::find_if(tickets_.begin(), tickets_.end(), [&](const Ticket& t) {
        return t.player.publicAddress == player;
    });
    const std::optional<Message> m = Decode(matched.data(), matched.size());
    const auto* pairing = m ? std::get_if<Matched>(&*m) : nullptr;
    if (ticket == tickets_.end() || pairing == nullptr || pairing->role != Role::Host ||
        pairing->nonce != ticket->nonce || pairings_.size() >= limits_.maxPairings) {
        return out;
    }
    tickets_.erase(ticket);
    pairings_[player] = {pairing->nonce, matched, nowMs};
    out.push_back({player, matched});
    return out;
}

// With several instances one ticket per build waits in the shared store; this instance keeps
// a copy of its own players' tickets, to check the pairings it is asked to pass on.
void Lobby::QuickShared(const Address& from, const QuickMatch& m, int64_t nowMs,
                        int64_t unixSeconds, std::vector<Outgoing>& out) {
    std::erase_if(tickets_,
                  [&](const Ticket& t) { return nowMs - t.lastMs > limits_.ticketLifetimeMs; });
    auto own = std::find_if(tickets_.begin(), tickets_.end(),
                            [&](const Ticket& t) { return t.player.publicAddress == from; });
    if (own != tickets_.end() && own->nonce == m.nonce) {
        if (const auto paired = shared_->WaitingPaired(from)) {
            const auto told =
                paired->empty() ? std::vector<Outgoing>{} : TellWaiting(from, *paired, nowMs);
            if (!told.empty()) {
                out.insert(out.end(), told.begin(), told.end());
            } else {
                own->lastMs = nowMs;
                out.push_back({from, Encode(Waiting{m.nonce})});
            }
            return;
        }
    }
    if (own != tickets_.end() && (own->nonce != m.nonce || own->build != m.build)) {
        tickets_.erase(own);
        own = tickets_.end();
    }
    if (own == tickets_.end() && tickets_.size() >= limits_.maxTickets) {
        Refuse(from, m.nonce, Reason::LobbyFull, out);
        return;
    }
    SharedRooms::TicketRecord other;
    const auto queued = shared_->Queue(m.build, {from, m.privateAddress, m.nonce, {}},
                                       limits_.ticketLifetimeMs, other);
    if (queued == SharedRooms::Queued::Failed ||
        (queued == SharedRooms::Queued::Paired && pairings_.size() + 2 > limits_.maxPairings)) {
        if (own != tickets_.end()) tickets_.erase(own);
        Refuse(from, m.nonce, Reason::LobbyFull, out);
        return;
    }
    if (queued == SharedRooms::Queued::Waiting) {
        if (own != tickets_.end()) {
            own->lastMs = nowMs;
            own->player.privateAddress = m.privateAddress;
        } else {
            tickets_.push_back({{from, m.privateAddress}, m.nonce, m.build, nowMs});
        }
        out.push_back({from, Encode(Waiting{m.nonce})});
        return;
    }
    if (own != tickets_.end()) tickets_.erase(own);
    const std::optional<RoomCode> tag = FreshCode();
    Pair(tag.value_or(RoomCode{'Q', 'U', 'I', 'C', 'K', '2'}),
         {other.playerPublic, other.playerPrivate}, other.nonce, {from, m.privateAddress}, m.nonce,
         nowMs, unixSeconds, out,
         [&](const std::vector<uint8_t>& matched) { shared_->TellWaiting(other, matched); });
}

void Lobby::Quick(const Address& from, const QuickMatch& m, int64_t nowMs, int64_t unixSeconds,
                  std::vector<Outgoing>& out) {
    if (Resend(from, m.nonce, out)) return;
    if (shared_) {
        QuickShared(from, m, nowMs, unixSeconds, out);
        return;
    }
    std::erase_if(tickets_,
                  [&](const Ticket& t) { return nowMs - t.lastMs > limits_.ticketLifetimeMs; });
    const auto own = std::find_if(tickets_.begin(), tickets_.end(),
                                  [&](const Ticket& t) { return t.player.publicAddress == from; });
    if (own != tickets_.end() && own->nonce == m.nonce && own->build == m.build) {
        own->lastMs = nowMs;
        own->player.privateAddress = m.privateAddress;
        out.push_back({from, Encode(Waiting{m.nonce})});
        return;
    }
    if (own != tickets_.end()) tickets_.erase(own);
    // The player waiting longest with the same build is the host.
    const auto other = std::find_if(tickets_.begin(), tickets_.end(),
                                    [&](const Ticket& t) { return t.build == m.build; });
    if (other != tickets_.end()) {
        if (pairings_.size() + 2 > limits_.maxPairings) {
            Refuse(from, m.nonce, Reason::LobbyFull, out);
            return;
        }
        const Ticket host = *other;
        tickets_.erase(other);
        const std::optional<RoomCode> tag = FreshCode();
        Pair(tag.value_or(RoomCode{'Q', 'U', 'I', 'C', 'K', '2'}), host.player, host.nonce,
             {from, m.privateAddress}, m.nonce, nowMs, unixSeconds, out);
        return;
    }
    if (tickets_.size() >= limits_.maxTickets) {
        Refuse(from, m.nonce, Reason::LobbyFull, out);
        return;
    }
    tickets_.push_back({{from, m.privateAddress}, m.nonce, m.build, nowMs});
    out.push_back({from, Encode(Waiting{m.nonce})});
}

void Lobby::LeaveAll(const Address& from) {
    const auto held = roomOfHost_.find(from);
    if (held != roomOfHost_.end()) {
        const auto room = rooms_.find(held->second);
        if (room != rooms_.end() && !room->second.paired)
            EraseRoom(room);
        else
            roomOfHost_.erase(held);
    }
    std::erase_if(tickets_, [&](const Ticket& t) { return t.player.publicAddress == from; });
}

void Lobby::Pair(const RoomCode& tag, const Endpoint& host, uint32_t hostNonce,
                 const Endpoint& joiner, uint32_t joinerNonce, int64_t nowMs, int64_t unixSeconds,
                 std::vector<Outgoing>& out,
                 const std::function<void(const std::vector<uint8_t>&)>& tellHost) {
    ++counts_.paired;
    Matched toHost;
    toHost.nonce = hostNonce;
    toHost.role = Role::Host;
    toHost.peerPublic = joiner.publicAddress;
    toHost.peerPrivate = joiner.privateAddress;
    toHost.yourPublic = host.publicAddress;
    Matched toJoiner;
    toJoiner.nonce = joinerNonce;
    toJoiner.role = Role::Joiner;
    toJoiner.peerPublic = host.publicAddress;
    toJoiner.peerPrivate = host.privateAddress;
    toJoiner.yourPublic = joiner.publicAddress;
    if (turn_) {
        // One credential per side, named after the pairing, so the relay's log shows who met.
        const int64_t expiry = unixSeconds + limits_.turnLifetimeSeconds;
        const TurnCredential h = MakeTurnCredential(turn_->secret, expiry, CodeText(tag) + "h");
        const TurnCredential j = MakeTurnCredential(turn_->secret, expiry, CodeText(tag) + "j");
        toHost.turn = Turn{turn_->server, h.username, h.password};
        toJoiner.turn = Turn{turn_->server, j.username, j.password};
    }
    if (!tellHost) {
        Pairing& forHost = pairings_[host.publicAddress];
        forHost = {hostNonce, Encode(toHost), nowMs};
        out.push_back({host.publicAddress, forHost.matched});
    } else {
        // The host talks to another instance, and only that one's answers reach it.
        tellHost(Encode(toHost));
    }
    Pairing& forJoiner = pairings_[joiner.publicAddress];
    forJoiner = {joinerNonce, Encode(toJoiner), nowMs};
    out.push_back({joiner.publicAddress, forJoiner.matched});
}

void Lobby::Expire(int64_t nowMs) {
    for (auto room = rooms_.begin(); room != rooms_.end();) {
        const auto next = std::next(room);
        if (!RoomLive(room->second, nowMs)) EraseRoom(room);
        room = next;
    }
    std::erase_if(pairings_,
                  [&](const auto& p) { return nowMs - p.second.madeMs > limits_.pairKeptMs; });
    std::erase_if(tickets_,
                  [&](const Ticket& t) { return nowMs - t.lastMs > limits_.ticketLifetimeMs; });
    std::erase_if(clients_, [&](const auto& c) {
        return c.second.roomsHeld == 0 && nowMs - c.second.lastMs > limits_.clientForgottenMs;
    });
}

}  // namespace lobby
