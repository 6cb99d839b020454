/*
 * Decides what the lobby answers to each datagram: it opens rooms under codes, pairs players, and
 * brings spectators to a host's watch socket. Receive admits the sender, decodes the message and
 * passes it to one handler, which appends its answers to a list for the caller. Joining and quick
 * matching both end in Pair, which stores the answers so that Resend can repeat them. With shared_
 * set, several instances settle rooms and tickets through it, and pairings made elsewhere come in
 * through TellHost and TellWaiting. The tables refer to each other by address and code, so rooms
 * and watches are removed through EraseRoom and EraseWatch; Expire clears what has gone quiet.
 */
#include "lobby/lobby_rooms.h"

#include <algorithm>

#include "lobby/room_codes.h"
#include "lobby/turn_credentials.h"

namespace lobby {

// A null `shared` leaves this instance to work alone, and an empty `turn` means that answers carry
// no relay credentials.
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
    // The tokens belong to the address without its port, so several sockets on one address draw on
    // the same supply.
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
    // If the clock steps back, no time has passed: elapsed stays at 0 and lastMs keeps its later
    // value, so the same span is not credited twice.
    const int64_t elapsed = std::max<int64_t>(0, nowMs - c.lastMs);
    // At 5 messages a second, 400 ms add 400 * 5 / 1000 = 2 tokens. Fractions are kept, so
    // frequent small steps add up, and messageBurst caps what a quiet address can save.
    c.tokens = std::min(limits_.messageBurst,
                        c.tokens + static_cast<double>(elapsed) * limits_.messagesPerSecond / 1000);
    c.lastMs = std::max(c.lastMs, nowMs);
    if (c.tokens < 1) return nullptr;
    c.tokens -= 1;
    return &c;
}

// Returns the datagrams to send, possibly to others than the sender; the list is empty when a
// message is dropped. Tokens are taken before decoding, so malformed datagrams use up the rate as
// well. `client` points into clients_, so a handler must not erase that entry while it still uses
// it.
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
        Host(from, *m, nowMs, unixSeconds, out);
    } else if (const auto* m = std::get_if<JoinRoom>(&*message)) {
        Join(from, *client, *m, nowMs, unixSeconds, out);
    } else if (const auto* m = std::get_if<QuickMatch>(&*message)) {
        Quick(from, *m, nowMs, unixSeconds, out);
    } else if (std::holds_alternative<Leave>(*message)) {
        LeaveAll(from);
    } else if (const auto* m = std::get_if<ShowRoom>(&*message)) {
        Show(from, *m, nowMs, out);
    } else if (const auto* m = std::get_if<WatchRoom>(&*message)) {
        WatchFor(from, *client, *m, nowMs, out);
    } else {
        ++counts_.malformed;  // what the lobby itself sends is never taken from a client
    }
    return out;
}

// Answers a repeated request with the very bytes stored when the pairing was made, so a player
// whose answer was lost gets the same key and credentials. The lookup includes the port, and
// another nonce counts as a new request, which the handler then treats as such.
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

// An open room lives from the host's last word, a paired one from the moment of pairing. An age
// equal to the limit still counts as live.
bool Lobby::RoomLive(const Room& room, int64_t nowMs) const {
    return room.paired ? nowMs - room.pairedMs <= limits_.pairKeptMs
                       : nowMs - room.lastHostMs <= limits_.codeLifetimeMs;
}

// A game being watched keeps its code, so a spectator who has it finds the game however long
// it runs, and the code is not handed to another room meanwhile.
bool Lobby::RoomKept(const RoomCode& code, const Room& room, int64_t nowMs) const {
    return RoomLive(room, nowMs) || WatchFresh(code, nowMs);
}

// A showing stays in watches_ until Expire or a handler removes it, so finding it there is not
// enough: its age decides.
bool Lobby::WatchFresh(const RoomCode& code, int64_t nowMs) const {
    const auto watch = watches_.find(code);
    return watch != watches_.end() && nowMs - watch->second.lastMs <= limits_.watchKeptMs;
}

// Knows only the codes of this instance; Publish settles clashes with others. The result is empty
// after 16 clashes, and callers must be ready for that.
std::optional<RoomCode> Lobby::FreshCode() const {
    // With the rooms bounded far below the codes there are, a clash is rare and two are rarer.
    for (int tries = 0; tries < 16; ++tries) {
        const RoomCode code = MakeCode(randomByte_);
        if (rooms_.find(code) == rooms_.end() && watches_.find(code) == watches_.end()) return code;
    }
    return std::nullopt;
}

// One credential per side, named after the room (or ticket) and the side, so the relay's log
// shows who met.
std::optional<Turn> Lobby::TurnFor(const RoomCode& tag, char side, int64_t unixSeconds) const {
    // `side` is 'h' for a host, 'j' for a joiner and 'w' for a waiting ticket. The expiry is
    // counted in Unix seconds, which is why this takes a second clock beside the nowMs used
    // elsewhere.
    if (!turn_) return std::nullopt;
    const int64_t expiry = unixSeconds + limits_.turnLifetimeSeconds;
    const TurnCredential c = MakeTurnCredential(turn_->secret, expiry, CodeText(tag) + side);
    return Turn{turn_->server, c.username, c.password};
}

// Only a code this address has not just tried counts: a game repeats its request until it is
// answered. Joining and watching by code share the count, so neither is a way to guess.
bool Lobby::CountTry(Client& client, const RoomCode& code, int64_t nowMs) const {
    // Only the last code is remembered, so trying A, A, B, A counts three times.
    if (client.lastCode && *client.lastCode == code) return true;
    // The window slides: a try leaves it once it is 60,000 ms old. A refused try is not recorded,
    // so asking again too early does not lengthen the wait.
    while (!client.joins.empty() && nowMs - client.joins.front() >= 60 * 1000) {
        client.joins.pop_front();
    }
    if (static_cast<int>(client.joins.size()) >= limits_.joinsPerMinute) return false;
    client.joins.push_back(nowMs);
    client.lastCode = code;
    return true;
}

// Takes the room out of each table that mentions it. The iterator is dead afterwards, so a loop
// over rooms_ must have fetched its next one before the call.
void Lobby::EraseRoom(std::map<RoomCode, Room>::iterator room) {
    const Address host = room->second.host.publicAddress;
    const auto owner = roomOfHost_.find(host);
    // The host's address may by now lead to a newer room, opened after this one was paired; that
    // link is left alone.
    if (owner != roomOfHost_.end() && owner->second == room->first) roomOfHost_.erase(owner);
    const auto client = clients_.find(host.WithoutPort());
    // The count follows the entry in rooms_, not its state, so a paired room weighs on its host's
    // limit until it is erased here.
    if (client != clients_.end() && client->second.roomsHeld > 0) --client->second.roomsHeld;
    // A paired room's shared record expires by itself; a room given up goes at once, and
    // with it any showing of it (there is no game to watch).
    if (!room->second.paired) {
        if (shared_) shared_->Withdraw(room->first);
        if (watches_.count(room->first) != 0) {
            EraseWatch(room->first);
            if (shared_) shared_->HideWatch(room->first);
        }
    }
    rooms_.erase(room);
}

void Lobby::Host(const Address& from, const HostRoom& m, int64_t nowMs, int64_t unixSeconds,
                 std::vector<Outgoing>& out) {
    // This has to come first: pairing removes the host from roomOfHost_, so a repeat of the
    // request already answered would otherwise open a second room.
    if (Resend(from, m.nonce, out)) return;
    const auto held = roomOfHost_.find(from);
    if (held != roomOfHost_.end()) {
        const auto room = rooms_.find(held->second);
        if (room != rooms_.end() && !room->second.paired && room->second.hostNonce == m.nonce &&
            RoomLive(room->second, nowMs)) {
            // The host keeps its room: the code lives on from now, and the ways to reach the
            // host are as it gives them now (a mapping or a relay found since).
            Room& kept = room->second;
            kept.lastHostMs = nowMs;
            kept.host = {from, m.privateAddress, m.mappedAddress, m.relayAddress};
            if (shared_) {
                const SharedRooms::HostRecord record{from, m.privateAddress, m.nonce,
                                                     m.mappedAddress, m.relayAddress};
                const auto paired = shared_->Refresh(room->first, record, limits_.codeLifetimeMs);
                // The store may hold a pairing for this room that has not been passed on here yet.
                // TellHost checks it and marks the room; if it turns the bytes down, the host is
                // told that its room is still open.
                if (paired) {
                    const auto told = TellHost(room->first, from, *paired, nowMs);
                    if (!told.empty()) {
                        out.insert(out.end(), told.begin(), told.end());
                        return;
                    }
                }
            }
            const auto seconds = static_cast<uint16_t>(limits_.codeLifetimeMs / 1000);
            out.push_back({from, Encode(RoomMade{m.nonce, room->first, seconds,
                                                 TurnFor(room->first, 'h', unixSeconds)})});
            return;
        }
        // A new request from the same socket: its old room is given up.
        if (room != rooms_.end() && !room->second.paired)
            EraseRoom(room);
        else
            roomOfHost_.erase(held);
    }
    // Fetched after EraseRoom above has lowered roomsHeld, so a host at its limit can still trade
    // its open room for a new one.
    Client& client = clients_[from.WithoutPort()];
    if (client.roomsHeld >= limits_.roomsPerAddress) {
        Refuse(from, m.nonce, Reason::TooManyRooms, out);
        return;
    }
    // A full table and a failed draw both leave the code empty, and both end in LobbyFull.
    std::optional<RoomCode> code = rooms_.size() < limits_.maxRooms ? FreshCode() : std::nullopt;
    // Another instance may hold the code: a few more draws (a clash is as rare as locally).
    for (int tries = 0; code && shared_ && tries < 4; ++tries) {
        if (shared_->Publish(*code,
                             {from, m.privateAddress, m.nonce, m.mappedAddress, m.relayAddress},
                             limits_.codeLifetimeMs))
            break;
        // Publish gets at most four tries. After the fourth failure the code is cleared instead of
        // drawn again, so a code that was not published cannot leave the loop.
        code = tries < 3 ? FreshCode() : std::nullopt;
    }
    if (!code) {
        Refuse(from, m.nonce, Reason::LobbyFull, out);
        return;
    }
    Room room;
    room.host = {from, m.privateAddress, m.mappedAddress, m.relayAddress};
    room.hostNonce = m.nonce;
    room.lastHostMs = nowMs;
    // The room, the link from its host and the count are set together, and EraseRoom undoes all
    // three.
    rooms_.emplace(*code, room);
    roomOfHost_[from] = *code;
    ++client.roomsHeld;
    const auto seconds = static_cast<uint16_t>(limits_.codeLifetimeMs / 1000);
    out.push_back(
        {from, Encode(RoomMade{m.nonce, *code, seconds, TurnFor(*code, 'h', unixSeconds)})});
}

void Lobby::Join(const Address& from, Client& client, const JoinRoom& m, int64_t nowMs,
                 int64_t unixSeconds, std::vector<Outgoing>& out) {
    if (Resend(from, m.nonce, out)) return;
    // Counted before the code is looked up, so a wrong code costs the same as a right one.
    if (!CountTry(client, m.code, nowMs)) {
        Refuse(from, m.nonce, Reason::TooManyJoins, out);
        return;
    }
    if (shared_) {
        JoinShared(from, m, nowMs, unixSeconds, out);
        return;
    }
    // A game being watched keeps its code: a player arriving with it finds the room full.
    const auto room = rooms_.find(m.code);
    // A paired room passes as long as it is kept, and the next test reports it as full. An open
    // room must be live by itself: a showing does not make it joinable once the host has gone
    // silent.
    if (room == rooms_.end() || !RoomKept(room->first, room->second, nowMs) ||
        (!room->second.paired && !RoomLive(room->second, nowMs))) {
        Refuse(from, m.nonce, Reason::UnknownCode, out);
        return;
    }
    // The host's own socket is turned away as well, since it would otherwise be paired with
    // itself.
    if (room->second.paired || room->second.host.publicAddress == from) {
        Refuse(from, m.nonce, Reason::RoomFull, out);
        return;
    }
    // Pair stores an entry for each side here, so two places must be free: with a limit of 100, 98
    // stored pairings pass and 99 do not.
    if (pairings_.size() + 2 > limits_.maxPairings) {
        Refuse(from, m.nonce, Reason::LobbyFull, out);
        return;
    }
    room->second.paired = true;
    room->second.pairedMs = nowMs;
    // The room itself stays in rooms_, so its code reads as full and is not drawn again. Only the
    // host's link goes, which leaves that socket free to open another room.
    roomOfHost_.erase(room->second.host.publicAddress);
    Pair(room->first, room->second.host, room->second.hostNonce, {from, m.privateAddress, {}, {}},
         m.nonce, nowMs, unixSeconds, out);
}

// With several instances the room may be held by any of them: Redis decides who takes it, and
// the host's own instance tells the host.
void Lobby::JoinShared(const Address& from, const JoinRoom& m, int64_t nowMs, int64_t unixSeconds,
                       std::vector<Outgoing>& out) {
    // Tested before Take, because a successful Take claims the room and no later step here gives
    // it back.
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
    // A room in this table means that its host talks to this instance, so Pair can answer both
    // sides directly. Otherwise the host's half goes through the store.
    const bool hostIsHere = room != rooms_.end();
    if (hostIsHere) {
        room->second.paired = true;
        room->second.pairedMs = nowMs;
        roomOfHost_.erase(room->second.host.publicAddress);
    }
    std::function<void(const std::vector<uint8_t>&)> tellHost;
    if (!hostIsHere) {
        // Captures by reference, which holds because Pair calls this before it returns and `host`
        // lives until then.
        tellHost = [&](const std::vector<uint8_t>& matched) {
            shared_->TellHost(m.code, host.hostPublic, matched);
        };
    }
    Pair(m.code, {host.hostPublic, host.hostPrivate, host.hostMapped, host.hostRelay},
         host.hostNonce, {from, m.privateAddress, {}, {}}, m.nonce, nowMs, unixSeconds, out,
         tellHost);
}

// Accepts a pairing made by another instance for a host whose room is held here, and returns the
// datagram for that host. A result that is empty means nothing was changed. Once accepted, the
// room is paired, so a second delivery of the same bytes is ignored.
std::vector<Outgoing> Lobby::TellHost(const RoomCode& code, const Address& host,
                                      const std::vector<uint8_t>& matched, int64_t nowMs) {
    std::vector<Outgoing> out;
    const auto room = rooms_.find(code);
    const std::optional<Message> m = Decode(matched.data(), matched.size());
    const auto* pairing = m ? std::get_if<Matched>(&*m) : nullptr;
    // The bytes must be the host's half and carry the nonce of the request that is still open, so
    // a late pairing for an earlier request is not passed on. One free place is enough, since the
    // joiner's half is stored by the instance that made the pairing.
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

// Does for a waiting quick-match player what TellHost does for a room's host. Erasing the ticket
// is what makes a second delivery find nothing to answer.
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
    // The ticket goes and the pairing is stored in one step, so a repeated request finds its
    // answer through Resend and does not queue again.
    tickets_.erase(ticket);
    pairings_[player] = {pairing->nonce, matched, nowMs};
    out.push_back({player, matched});
    return out;
}

// With several instances one ticket per build waits in the shared store; this instance keeps
// a copy of its own players' tickets, to check the pairings it is asked to pass on.
void Lobby::QuickShared(const Address& from, const QuickMatch& m, int64_t nowMs,
                        int64_t unixSeconds, std::vector<Outgoing>& out) {
    // Done before `own` is looked up, so a ticket past its lifetime is neither refreshed nor
    // counted against maxTickets.
    std::erase_if(tickets_,
                  [&](const Ticket& t) { return nowMs - t.lastMs > limits_.ticketLifetimeMs; });
    auto own = std::find_if(tickets_.begin(), tickets_.end(),
                            [&](const Ticket& t) { return t.player.publicAddress == from; });
    if (own != tickets_.end() && own->nonce == m.nonce) {
        // No value means that the store knows of no pairing, and the request goes on to Queue
        // below. Empty bytes, or bytes that TellWaiting turns down, keep the player waiting
        // without queueing it a second time.
        if (const auto paired = shared_->WaitingPaired(from)) {
            const auto told =
                paired->empty() ? std::vector<Outgoing>{} : TellWaiting(from, *paired, nowMs);
            if (!told.empty()) {
                out.insert(out.end(), told.begin(), told.end());
            } else {
                own->lastMs = nowMs;
                out.push_back(
                    {from, Encode(Waiting{m.nonce, TurnFor(own->tag, 'w', unixSeconds)})});
            }
            return;
        }
    }
    // Another nonce or build makes this a different request, so the old local copy must not vouch
    // for it.
    if (own != tickets_.end() && (own->nonce != m.nonce || own->build != m.build)) {
        tickets_.erase(own);
        own = tickets_.end();
    }
    if (own == tickets_.end() && tickets_.size() >= limits_.maxTickets) {
        Refuse(from, m.nonce, Reason::LobbyFull, out);
        return;
    }
    SharedRooms::TicketRecord other;
    const SharedRooms::TicketRecord mine{from, m.privateAddress, m.nonce,
                                         {},   m.mappedAddress,  m.relayAddress};
    // Either leaves `mine` waiting in the store or fills `other` with the player it was paired
    // with; `other` is read only in the second case.
    const auto queued = shared_->Queue(m.build, mine, limits_.ticketLifetimeMs, other);
    if (queued == SharedRooms::Queued::Failed ||
        (queued == SharedRooms::Queued::Paired && pairings_.size() + 2 > limits_.maxPairings)) {
        if (own != tickets_.end()) tickets_.erase(own);
        Refuse(from, m.nonce, Reason::LobbyFull, out);
        return;
    }
    if (queued == SharedRooms::Queued::Waiting) {
        if (own != tickets_.end()) {
            own->lastMs = nowMs;
            own->player = {from, m.privateAddress, m.mappedAddress, m.relayAddress};
        } else {
            // insert is used for the iterator it returns: the answer below needs the tag of the
            // new ticket.
            own = tickets_.insert(tickets_.end(), NewTicket(from, m, nowMs));
        }
        out.push_back({from, Encode(Waiting{m.nonce, TurnFor(own->tag, 'w', unixSeconds)})});
        return;
    }
    if (own != tickets_.end()) tickets_.erase(own);
    // The tag only goes into the names of the relay credentials and no room is opened under it, so
    // a fixed one can stand in when no fresh code is found.
    const std::optional<RoomCode> tag = FreshCode();
    Pair(tag.value_or(RoomCode{'Q', 'U', 'I', 'C', 'K', '2'}),
         {other.playerPublic, other.playerPrivate, other.playerMapped, other.playerRelay},
         other.nonce, {from, m.privateAddress, m.mappedAddress, m.relayAddress}, m.nonce, nowMs,
         unixSeconds, out,
         [&](const std::vector<uint8_t>& matched) { shared_->TellWaiting(other, matched); });
}

void Lobby::Quick(const Address& from, const QuickMatch& m, int64_t nowMs, int64_t unixSeconds,
                  std::vector<Outgoing>& out) {
    // A pairing uses up the ticket, so without this a repeated request would put a player who
    // already has a match back in the queue.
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
        // The ticket is refreshed where it stands, so repeating the request does not cost the
        // player its place in the queue.
        own->lastMs = nowMs;
        own->player = {from, m.privateAddress, m.mappedAddress, m.relayAddress};
        out.push_back({from, Encode(Waiting{m.nonce, TurnFor(own->tag, 'w', unixSeconds)})});
        return;
    }
    // The player's own ticket has to go before the search below, or a ticket left from an earlier
    // request with the same build would pair the player with itself.
    if (own != tickets_.end()) tickets_.erase(own);
    // The player waiting longest with the same build is the host.
    const auto other = std::find_if(tickets_.begin(), tickets_.end(),
                                    [&](const Ticket& t) { return t.build == m.build; });
    if (other != tickets_.end()) {
        if (pairings_.size() + 2 > limits_.maxPairings) {
            Refuse(from, m.nonce, Reason::LobbyFull, out);
            return;
        }
        // Copied because the erase on the next line ends the ticket that `other` points to, and
        // Pair still needs its addresses and nonce.
        const Ticket host = *other;
        tickets_.erase(other);
        const std::optional<RoomCode> tag = FreshCode();
        Pair(tag.value_or(RoomCode{'Q', 'U', 'I', 'C', 'K', '2'}), host.player, host.nonce,
             {from, m.privateAddress, m.mappedAddress, m.relayAddress}, m.nonce, nowMs, unixSeconds,
             out);
        return;
    }
    if (tickets_.size() >= limits_.maxTickets) {
        Refuse(from, m.nonce, Reason::LobbyFull, out);
        return;
    }
    tickets_.push_back(NewTicket(from, m, nowMs));
    out.push_back({from, Encode(Waiting{m.nonce, TurnFor(tickets_.back().tag, 'w', unixSeconds)})});
}

// The tag is drawn once and kept with the ticket, so repeated answers name their credentials after
// the same tag. It is not compared with room codes, as nobody can join by it.
Lobby::Ticket Lobby::NewTicket(const Address& from, const QuickMatch& m, int64_t nowMs) const {
    Ticket t;
    t.player = {from, m.privateAddress, m.mappedAddress, m.relayAddress};
    t.nonce = m.nonce;
    t.build = m.build;
    t.lastMs = nowMs;
    t.tag = MakeCode(randomByte_);
    return t;
}

// Ends whatever this socket holds, be it a room, a ticket or a showing, and sends no answer. A
// paired room loses only its link to the host and then expires in its own time.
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
    // From a watch socket: the host stopped showing its game.
    const auto shown = watchOfSocket_.find(from);
    if (shown != watchOfSocket_.end()) {
        // Copied because EraseWatch removes the entry that `shown` points to, and the code is
        // needed once more for the store.
        const RoomCode code = shown->second;
        EraseWatch(code);
        if (shared_) shared_->HideWatch(code);
    }
}

// Removes both directions, code to showing and socket to code. The code is a copy, so it stays
// readable even when the caller passes the key of the entry being erased, as Expire does. An
// unknown code changes nothing.
void Lobby::EraseWatch(RoomCode code) {
    const auto watch = watches_.find(code);
    if (watch == watches_.end()) return;
    const auto socket = watchOfSocket_.find(watch->second.at.publicAddress);
    // The socket may already be linked to another code, and that link is kept.
    if (socket != watchOfSocket_.end() && socket->second == code) watchOfSocket_.erase(socket);
    watches_.erase(watch);
}

// Only the room's host may show it: its watch socket has another port, so the lobby can tell
// it only by its public address, the same as the host's game socket's (one router).
bool Lobby::MayShow(const Address& from, const RoomCode& code, int64_t nowMs) {
    const Address ip = from.WithoutPort();
    // The first source that knows the code decides, even if its answer is no: the room held here,
    // then a fresh showing here, then the store's showing, then the store's room.
    const auto room = rooms_.find(code);
    if (room != rooms_.end() && RoomKept(code, room->second, nowMs))
        return room->second.host.publicAddress.WithoutPort() == ip;
    const auto watch = watches_.find(code);
    if (watch != watches_.end() && WatchFresh(code, nowMs))
        return watch->second.at.publicAddress.WithoutPort() == ip;
    if (!shared_) return false;
    // The room or its showing may be held by another instance.
    if (const auto shown = shared_->FindWatch(code)) return shown->watchPublic.WithoutPort() == ip;
    const auto host = shared_->RoomHost(code);
    return host && host->WithoutPort() == ip;
}

void Lobby::Show(const Address& from, const ShowRoom& m, int64_t nowMs,
                 std::vector<Outgoing>& out) {
    // One refusal for every failure, so trying codes this way tells nothing of other rooms.
    if (!MayShow(from, m.code, nowMs)) {
        Refuse(from, m.nonce, Reason::NotWatchable, out);
        return;
    }
    const auto held = watchOfSocket_.find(from);
    if (held != watchOfSocket_.end() && held->second != m.code) {
        // One socket shows one game: the room it showed before is no longer shown.
        const RoomCode before = held->second;
        EraseWatch(before);
        if (shared_) shared_->HideWatch(before);
    }
    const auto existing = watches_.find(m.code);
    // The limit applies only to a code not shown yet; refreshing or taking over a showing does not
    // grow the table.
    if (existing == watches_.end() && watches_.size() >= limits_.maxRooms) {
        Refuse(from, m.nonce, Reason::LobbyFull, out);
        return;
    }
    // A new watch socket of the same host (its game started again) takes over the showing.
    if (existing != watches_.end() && existing->second.at.publicAddress != from) EraseWatch(m.code);
    // The two maps are written together, so that Leave can find the showing by socket and a
    // spectator can find it by code. The nonce is kept because WatcherComing has to repeat it.
    watches_[m.code] = {{from, m.privateAddress, {}, {}}, m.nonce, nowMs};
    watchOfSocket_[from] = m.code;
    if (shared_)
        shared_->ShowWatch(m.code, {from, m.privateAddress, m.nonce, {}}, limits_.watchKeptMs);
    const auto seconds = static_cast<uint16_t>(limits_.watchKeptMs / 1000);
    out.push_back({from, Encode(Shown{m.nonce, seconds})});
}

void Lobby::WatchFor(const Address& from, Client& client, const WatchRoom& m, int64_t nowMs,
                     std::vector<Outgoing>& out) {
    if (!CountTry(client, m.code, nowMs)) {
        Refuse(from, m.nonce, Reason::TooManyJoins, out);
        return;
    }
    std::optional<SharedRooms::WatchRecord> shown;
    const bool here = WatchFresh(m.code, nowMs);
    if (here) {
        // at() finds the entry without fail, since WatchFresh has just seen it and nothing was
        // erased in between.
        const Watch& w = watches_.at(m.code);
        shown = SharedRooms::WatchRecord{w.at.publicAddress, w.at.privateAddress, w.nonce, {}};
    } else if (shared_) {
        shown = shared_->FindWatch(m.code);
    }
    if (!shown) {
        Refuse(from, m.nonce, Reason::NotWatchable, out);
        return;
    }
    out.push_back(
        {from, Encode(Watchable{m.nonce, shown->watchPublic, shown->watchPrivate, from})});
    const std::vector<uint8_t> coming = Encode(WatcherComing{shown->nonce, from});
    // The host's watch socket hears only from the instance it talks to. If the showing came from
    // the store, the notice goes back that way and `out` holds just the spectator's answer.
    if (here) {
        out.push_back({shown->watchPublic, coming});
    } else {
        shared_->TellWatcher(m.code, *shown, coming);
    }
}

// Passes on a notice from another instance if the showing is still fresh, belongs to this socket
// and carries the same nonce. It changes no state, so a notice delivered twice is also sent twice.
std::vector<Outgoing> Lobby::TellWatcher(const RoomCode& code, const Address& watchSocket,
                                         const std::vector<uint8_t>& coming, int64_t nowMs) {
    std::vector<Outgoing> out;
    const auto watch = watches_.find(code);
    const std::optional<Message> m = Decode(coming.data(), coming.size());
    const auto* told = m ? std::get_if<WatcherComing>(&*m) : nullptr;
    if (watch == watches_.end() || !WatchFresh(code, nowMs) ||
        watch->second.at.publicAddress != watchSocket || told == nullptr ||
        told->nonce != watch->second.nonce) {
        return out;
    }
    out.push_back({watchSocket, coming});
    return out;
}

// Builds two mirrored answers, in which one side's own addresses are the other side's peer
// addresses. It checks no limits and touches neither rooms nor tickets: callers must have made
// sure of free places and have marked the room or removed the ticket. With an empty tellHost the
// host is answered from here.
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
    toHost.peerMapped = joiner.mappedAddress;
    toHost.peerRelay = joiner.relayAddress;
    toHost.yourPublic = host.publicAddress;
    // Drawn once and copied to the joiner below; two separate draws would leave the sides with
    // different keys.
    for (uint8_t& b : toHost.pairingKey) b = randomByte_();
    Matched toJoiner;
    toJoiner.nonce = joinerNonce;
    toJoiner.role = Role::Joiner;
    toJoiner.peerPublic = host.publicAddress;
    toJoiner.peerPrivate = host.privateAddress;
    toJoiner.peerMapped = host.mappedAddress;
    toJoiner.peerRelay = host.relayAddress;
    toJoiner.yourPublic = joiner.publicAddress;
    toJoiner.pairingKey = toHost.pairingKey;
    toHost.turn = TurnFor(tag, 'h', unixSeconds);
    toJoiner.turn = TurnFor(tag, 'j', unixSeconds);
    if (!tellHost) {
        // An older pairing of the same address is overwritten, so Resend can repeat only the
        // latest one.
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

// Meant to be called again and again: the handlers clear stale tickets themselves but leave old
// rooms, pairings and clients to this. In both loops the next iterator is taken first, because the
// erase ends the current one.
void Lobby::Expire(int64_t nowMs) {
    for (auto watch = watches_.begin(); watch != watches_.end();) {
        const auto next = std::next(watch);
        if (!WatchFresh(watch->first, nowMs)) EraseWatch(watch->first);
        watch = next;
    }
    for (auto room = rooms_.begin(); room != rooms_.end();) {
        const auto next = std::next(room);
        if (!RoomKept(room->first, room->second, nowMs)) EraseRoom(room);
        room = next;
    }
    std::erase_if(pairings_,
                  [&](const auto& p) { return nowMs - p.second.madeMs > limits_.pairKeptMs; });
    std::erase_if(tickets_,
                  [&](const Ticket& t) { return nowMs - t.lastMs > limits_.ticketLifetimeMs; });
    // An address that still has rooms is kept however quiet it is: its entry holds roomsHeld, and
    // a new one would start again from 0 and get past the limit.
    std::erase_if(clients_, [&](const auto& c) {
        return c.second.roomsHeld == 0 && nowMs - c.second.lastMs > limits_.clientForgottenMs;
    });
}

}  // namespace lobby
