/*
 * Keeps rooms, quick-match tickets and watch sockets as expiring keys in Redis, each value a line
 * of words separated by spaces, so instances share them without talking to each other directly.
 * Two links are held: one sends a command and waits for its reply, the other only listens on this
 * instance's own channel. An answer for a player goes out as a note on the channel of the instance
 * named in that player's record. Answers for hosts and queued players are also stored under a key,
 * so a missed note can still be made up for by Refresh or WaitingPaired. A link that breaks stays
 * unused until Mend replaces it, and calls made meanwhile report failure or do nothing.
 */
#include "redis_rooms.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "lobby/room_codes.h"

namespace lobby_server {
namespace {

constexpr const char* kPrefix = "skyduel-lobby:";
// The matched bytes travel as hex, two characters for each byte; the 128 leaves room for the words
// before them. ReadNotes drops longer notes before parsing.
constexpr size_t kMaxNoteBytes = 2 * lobby::kMaxMessageBytes + 128;

std::string RoomKey(const lobby::RoomCode& code) {
    return std::string(kPrefix) + "room:" + lobby::CodeText(code);
}
// Set by the one joiner who won the room. It first holds the word "joining", then the hex of the
// host's answer, and it is separate from the room's key so that Refresh cannot overwrite it.
std::string TakenKey(const lobby::RoomCode& code) {
    return std::string(kPrefix) + "taken:" + lobby::CodeText(code);
}
std::string WatchKey(const lobby::RoomCode& code) {
    return std::string(kPrefix) + "watch:" + lobby::CodeText(code);
}
// Subscribe and every PUBLISH must build the name here, or notes go to a channel nobody listens
// on.
std::string Channel(const std::string& instance) {
    return std::string(kPrefix) + "instance:" + instance;
}

// Sixteen hex digits and the ending zero fill the 17 bytes exactly. Zero padding gives each build
// one fixed-length key: build 42 ends in 000000000000002a.
std::string TicketKey(uint64_t build) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(build));
    return std::string(kPrefix) + "quick:" + hex;
}
// Must give the same key as the queue script, which joins the marks' prefix passed by Queue to the
// first word of a ticket. A change to the prefix or to the address text has to be made in both
// places.
std::string WaitingKey(const lobby::Address& player) {
    return std::string(kPrefix) + "quick-paired:" + lobby::AddressText(player);
}

// Takes the ticket waiting for this build when it is another player's, else holds this one:
// one step, so two players arriving at once on two instances cannot both take one ticket.
// The taken player is marked at once, so its next word waits for its pairing instead of
// queueing again. KEYS: the build's ticket; ARGV: this ticket, this player's address, the
// ticket's lifetime, the marks' key prefix, the marks' lifetime.
constexpr const char* kQueueScript = R"(
local waiting = redis.call('GET', KEYS[1])
if waiting and string.sub(waiting, 1, string.len(ARGV[2]) + 1) ~= ARGV[2] .. ' ' then
  redis.call('DEL', KEYS[1])
  local player = string.match(waiting, '^(%S+)')
  if player then redis.call('SET', ARGV[4] .. player, '', 'PX', ARGV[5]) end
  return waiting
end
redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[3])
return false
)";

// Lower case only, since Unhex refuses capitals. Hex keeps spaces and zero bytes out of the text,
// so a note still splits cleanly into words.
std::string Hex(const std::vector<uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

// Refuses the whole text at the first bad character, so no partly decoded message gets out. "4f"
// gives 4 << 4 | 15 = 79. Empty text gives an empty vector, not nullopt, and callers can tell the
// two apart.
std::optional<std::vector<uint8_t>> Unhex(const std::string& text) {
    // The length is checked before anything is decoded, so the result never exceeds
    // kMaxMessageBytes and text[i + 1] below stays inside the text.
    if (text.size() % 2 != 0 || text.size() > 2 * lobby::kMaxMessageBytes) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return bytes;
}

// An address that is not known still needs a word of its own: the readers split on spaces, and a
// blank field would shift every later one.
std::string AddressOrUnknown(const lobby::Address& a) {
    return a.Known() ? lobby::AddressText(a) : "unknown";
}

// Nullopt means the text is malformed, while "unknown" is a valid answer and gives a default
// Address. Callers refuse the record only for the first.
std::optional<lobby::Address> ReadAddressOrUnknown(const std::string& text) {
    if (text == "unknown") return lobby::Address{};
    return lobby::ParseAddress(text);
}

// The longest record value: an instance name and up to four IPv6 addresses with ports.
constexpr size_t kMaxRecordBytes = 512;

// "INSTANCE HOST-PUBLIC HOST-PRIVATE NONCE HOST-MAPPED HOST-RELAY": what a room's key holds.
// Redis is ours, but what is read from it is checked as if it were not.
std::optional<std::pair<std::string, lobby::SharedRooms::HostRecord>> ReadRoom(
    const std::string& value) {
    if (value.size() > kMaxRecordBytes) return std::nullopt;
    std::istringstream in(value);
    std::string instance, publicText, privateText, mappedText, relayText;
    uint32_t nonce = 0;
    // The extraction fails if a word is missing or the nonce is not a number that fits 32 bits,
    // 4294967296 for example. Words after the sixth are ignored.
    if (!(in >> instance >> publicText >> privateText >> nonce >> mappedText >> relayText))
        return std::nullopt;
    const auto hostPublic = lobby::ParseAddress(publicText);
    const auto hostPrivate = ReadAddressOrUnknown(privateText);
    const auto hostMapped = ReadAddressOrUnknown(mappedText);
    const auto hostRelay = ReadAddressOrUnknown(relayText);
    // The public address is the one that must be real, so it may not be "unknown" and its port may
    // not be 0. The other three may be unknown but not malformed.
    if (!hostPublic || !hostPrivate || !hostMapped || !hostRelay || hostPublic->port == 0)
        return std::nullopt;
    return std::make_pair(instance, lobby::SharedRooms::HostRecord{*hostPublic, *hostPrivate, nonce,
                                                                   *hostMapped, *hostRelay});
}

// The word order must match ReadRoom's. Instances running side by side read each other's records,
// so a change of layout affects all of them at once.
std::string RoomValue(const std::string& instance, const lobby::SharedRooms::HostRecord& host) {
    return instance + " " + lobby::AddressText(host.hostPublic) + " " +
           AddressOrUnknown(host.hostPrivate) + " " + std::to_string(host.hostNonce) + " " +
           AddressOrUnknown(host.hostMapped) + " " + AddressOrUnknown(host.hostRelay);
}

// "INSTANCE WATCH-PUBLIC WATCH-PRIVATE NONCE": a watch socket showing a room.
std::optional<lobby::SharedRooms::WatchRecord> ReadWatch(const std::string& value) {
    if (value.size() > kMaxRecordBytes) return std::nullopt;
    std::istringstream in(value);
    std::string instance, publicText, privateText;
    uint32_t nonce = 0;
    if (!(in >> instance >> publicText >> privateText >> nonce)) return std::nullopt;
    const auto watchPublic = lobby::ParseAddress(publicText);
    const auto watchPrivate = ReadAddressOrUnknown(privateText);
    if (!watchPublic || !watchPrivate || watchPublic->port == 0) return std::nullopt;
    // The instance comes first in the text but last in the record; TellWatcher later uses it to
    // pick the channel.
    return lobby::SharedRooms::WatchRecord{*watchPublic, *watchPrivate, nonce, instance};
}

}  // namespace

std::optional<RedisPlace> ParseRedisUrl(const std::string& url) {
    const std::string scheme = "redis://";
    if (url.compare(0, scheme.size(), scheme) != 0) return std::nullopt;
    std::string rest = url.substr(scheme.size());
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    // Anything that would carry a user, a path, a query or a fragment is refused rather than
    // silently ignored.
    if (rest.empty() || rest.find_first_of("@/?#") != std::string::npos) return std::nullopt;
    RedisPlace place;
    std::string port;
    // An IPv6 host has colons of its own, so it needs brackets to set it apart from the port.
    // Without them "::1" splits at its first colon, leaves an empty host and is refused below.
    if (rest[0] == '[') {
        const size_t close = rest.find(']');
        if (close == std::string::npos) return std::nullopt;
        place.host = rest.substr(1, close - 1);
        if (close + 1 < rest.size()) {
            if (rest[close + 1] != ':') return std::nullopt;
            port = rest.substr(close + 2);
        }
    } else {
        const size_t colon = rest.find(':');
        place.host = rest.substr(0, colon);
        if (colon != std::string::npos) port = rest.substr(colon + 1);
    }
    if (place.host.empty()) return std::nullopt;
    if (!port.empty()) {
        // At most five digits and nothing else, so stoi can neither throw nor overflow. 99999 gets
        // through here and is stopped by the range check.
        if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        place.port = std::stoi(port);
        if (place.port < 1 || place.port > 65535) return std::nullopt;
    }
    return place;
}

namespace {

// Returns a link the caller must free, or null with the reason in error. Connecting may take up to
// two seconds.
redisContext* Connect(const RedisPlace& place, std::string& error) {
    const timeval timeout{2, 0};
    redisContext* c = redisConnectWithTimeout(place.host.c_str(), place.port, timeout);
    if (c == nullptr || c->err) {
        // The text is copied out of the context before redisFree releases it.
        error = c ? c->errstr : "out of memory";
        if (c) redisFree(c);
        return nullptr;
    }
    // A Redis that stops answering holds a request up a second at most, never the lobby.
    const timeval each{1, 0};
    redisSetTimeout(c, each);
    return c;
}

}  // namespace

// The caller learns of failure only from error, which ends up empty when both links are up. After
// a failure the object may hold one link or none, and the destructor copes with either.
RedisRooms::RedisRooms(const RedisPlace& place, std::string instance, std::string& error)
    : place_(place), instance_(std::move(instance)) {
    commands_ = Connect(place_, error);
    if (!commands_) return;
    // A connection alone does not show that commands are answered, so one is tried before the
    // instance goes into service.
    redisReply* pong = Command("PING");
    if (!pong) {
        error = "no answer to PING";
        return;
    }
    freeReplyObject(pong);
    // A second link is needed because a subscribed connection is given over to messages and cannot
    // carry ordinary commands.
    notes_ = Connect(place_, error);
    if (!notes_ || !Subscribe()) {
        if (error.empty()) error = "cannot subscribe to " + Channel(instance_);
        return;
    }
    error.clear();
}

RedisRooms::~RedisRooms() {
    if (commands_) redisFree(commands_);
    if (notes_) redisFree(notes_);
}

// Sends one command and waits for its reply, which the caller must free. Null covers no link, a
// broken link and a command Redis refused, so callers treat all three alike. Each %s becomes one
// argument even when its text has spaces, which is why a whole record can be passed as a single
// value.
redisReply* RedisRooms::Command(const char* format, ...) {
    if (!commands_) return nullptr;
    va_list args;
    va_start(args, format);
    void* reply = redisvCommand(commands_, format, args);
    va_end(args);
    if (reply == nullptr || commands_->err) {
        // Logged only for the first failure; the flag stays set until Mend reconnects, so a long
        // outage does not fill the log. The context is kept here and freed by Mend.
        if (!commandsBroken_) std::cerr << "skyduel-lobby: Redis: " << commands_->errstr << "\n";
        commandsBroken_ = true;
        if (reply) freeReplyObject(reply);
        return nullptr;
    }
    auto* r = static_cast<redisReply*>(reply);
    // A refusal concerns this command alone. The link still works, so it is not marked broken.
    if (r->type == REDIS_REPLY_ERROR) {
        std::cerr << "skyduel-lobby: Redis refused a command: "
                  << std::string(r->str, r->len).substr(0, 200) << "\n";
        freeReplyObject(r);
        return nullptr;
    }
    return r;
}

// Needs notes_ to be connected. If the link fails it is freed and notes_ becomes null, which is
// what makes Mend try again later.
bool RedisRooms::Subscribe() {
    const std::string channel = Channel(instance_);
    void* reply = redisCommand(notes_, "SUBSCRIBE %s", channel.c_str());
    if (reply == nullptr || notes_->err) {
        if (reply) freeReplyObject(reply);
        redisFree(notes_);
        notes_ = nullptr;
        return false;
    }
    // This reply is the confirmation of the subscription, taken here so that ReadNotes does not
    // meet it.
    freeReplyObject(reply);
    // From here the link only listens: no timeout, poll says when something came.
    const timeval none{0, 0};
    redisSetTimeout(notes_, none);
    return true;
}

// Called from time to time by the main loop. Each link is replaced on its own, so a lost notes
// link does not disturb commands. Notes published while it was down are not delivered later; the
// stored keys cover hosts and queued players.
void RedisRooms::Mend() {
    std::string error;
    if (commandsBroken_ || !commands_) {
        if (commands_) redisFree(commands_);
        commands_ = Connect(place_, error);
        // A failed attempt leaves the flag set and commands_ null, so the next call tries again.
        commandsBroken_ = commands_ == nullptr;
        if (commands_) std::cerr << "skyduel-lobby: Redis: connected again\n";
    }
    if (!notes_) {
        notes_ = Connect(place_, error);
        if (notes_) Subscribe();
    }
}

// True only when this call created the room's key. False means the code is in use, is shown for
// watching, or Redis failed; the caller cannot tell which.
bool RedisRooms::Publish(const lobby::RoomCode& code, const HostRecord& host, int64_t lifetimeMs) {
    // A code still shown for a game being watched is not handed to a new room.
    redisReply* r = Command("EXISTS %s", WatchKey(code).c_str());
    if (!r) return false;
    const bool shown = r->type == REDIS_REPLY_INTEGER && r->integer != 0;
    freeReplyObject(r);
    if (shown) return false;
    const std::string value = RoomValue(instance_, host);
    r = Command("SET %s %s NX PX %lld", RoomKey(code).c_str(), value.c_str(),
                static_cast<long long>(lifetimeMs));
    if (!r) return false;
    // With NX, Redis answers a status when it set the key and nil when the key already existed.
    const bool made = r->type == REDIS_REPLY_STATUS;
    freeReplyObject(r);
    return made;
}

std::optional<std::vector<uint8_t>> RedisRooms::Refresh(const lobby::RoomCode& code,
                                                        const HostRecord& host,
                                                        int64_t lifetimeMs) {
    // The record anew (the host's candidates may have changed) and its lifetime, in one step.
    const std::string value = RoomValue(instance_, host);
    // XX renews a room that is still there and does not bring back one that has expired or been
    // withdrawn. Whatever the outcome, the taken key is looked at next.
    redisReply* r = Command("SET %s %s XX PX %lld", RoomKey(code).c_str(), value.c_str(),
                            static_cast<long long>(lifetimeMs));
    if (r) freeReplyObject(r);
    r = Command("GET %s", TakenKey(code).c_str());
    if (!r) return std::nullopt;
    std::optional<std::vector<uint8_t>> paired;
    // While the joiner's pairing is still being made the key holds "joining", seven characters,
    // and Unhex refuses an odd length. The host therefore sees nullopt until TellHost has stored
    // the real answer.
    if (r->type == REDIS_REPLY_STRING) paired = Unhex(std::string(r->str, r->len));
    freeReplyObject(r);
    return paired;
}

void RedisRooms::Withdraw(const lobby::RoomCode& code) {
    redisReply* r = Command("DEL %s", RoomKey(code).c_str());
    if (r) freeReplyObject(r);
}

// Looks the room up, then claims it through the taken key. host is filled in only for Yours. The
// room's key is left in place because TellHost reads the host's instance from it.
lobby::SharedRooms::Taken RedisRooms::Take(const lobby::RoomCode& code, HostRecord& host,
                                           int64_t keptMs) {
    redisReply* r = Command("GET %s", RoomKey(code).c_str());
    if (!r) return Taken::Failed;
    std::optional<std::pair<std::string, HostRecord>> room;
    if (r->type == REDIS_REPLY_STRING) room = ReadRoom(std::string(r->str, r->len));
    freeReplyObject(r);
    // A missing record and one that does not parse look the same to the joiner.
    if (!room) return Taken::Unknown;
    // One joiner wins the room, whichever instance it asked.
    r = Command("SET %s joining NX PX %lld", TakenKey(code).c_str(),
                static_cast<long long>(keptMs));
    if (!r) return Taken::Failed;
    const bool won = r->type == REDIS_REPLY_STATUS;
    freeReplyObject(r);
    if (!won) return Taken::Full;
    host = room->second;
    return Taken::Yours;
}

void RedisRooms::TellHost(const lobby::RoomCode& code, const lobby::Address& host,
                          const std::vector<uint8_t>& matched) {
    // Kept under the taken key for the host's next word, and sent to its instance at once.
    const std::string hex = Hex(matched);
    // XX stores the answer only while the joiner's claim still stands, and KEEPTTL leaves the
    // lifetime that Take gave it. A plain SET would remove the expiry and keep the code taken for
    // good.
    redisReply* r = Command("SET %s %s XX KEEPTTL", TakenKey(code).c_str(), hex.c_str());
    if (r) freeReplyObject(r);
    r = Command("GET %s", RoomKey(code).c_str());
    if (!r) return;
    std::optional<std::pair<std::string, HostRecord>> room;
    if (r->type == REDIS_REPLY_STRING) room = ReadRoom(std::string(r->str, r->len));
    freeReplyObject(r);
    // Without the room there is no instance to notify, but the answer stored above remains for
    // Refresh.
    if (!room) return;
    const std::string note = lobby::CodeText(code) + " " + lobby::AddressText(host) + " " + hex;
    r = Command("PUBLISH %s %s", Channel(room->first).c_str(), note.c_str());
    if (r) freeReplyObject(r);
}

// Either leaves this player's ticket waiting or takes another's and fills in other, which is
// untouched unless the result is Paired. Asking again while waiting replaces the player's own
// ticket and renews its lifetime.
lobby::SharedRooms::Queued RedisRooms::Queue(uint64_t build, const TicketRecord& mine,
                                             int64_t lifetimeMs, TicketRecord& other) {
    const std::string me = lobby::AddressText(mine.playerPublic);
    // The address must come first and be followed by a space: the script compares that start to
    // recognise the player's own ticket. The space stops a port 765 from matching a port 7650.
    const std::string value = me + " " + instance_ + " " + AddressOrUnknown(mine.playerPrivate) +
                              " " + std::to_string(mine.nonce) + " " +
                              AddressOrUnknown(mine.playerMapped) + " " +
                              AddressOrUnknown(mine.playerRelay);
    const std::string lifetime = std::to_string(lifetimeMs);
    // The same prefix as in WaitingKey. The mark lasts 60000 ms, one minute.
    const std::string marks = std::string(kPrefix) + "quick-paired:";
    redisReply* r = Command("EVAL %s 1 %s %s %s %s %s %s", kQueueScript, TicketKey(build).c_str(),
                            value.c_str(), me.c_str(), lifetime.c_str(), marks.c_str(), "60000");
    if (!r) return Queued::Failed;
    std::optional<std::string> taken;
    if (r->type == REDIS_REPLY_STRING) taken = std::string(r->str, r->len);
    freeReplyObject(r);
    // The script's false arrives as nil, not as a string: no other player was waiting and this
    // ticket is now held.
    if (!taken) return Queued::Waiting;
    // "ADDRESS INSTANCE PRIVATE NONCE MAPPED RELAY", checked as any input.
    std::istringstream in(taken->substr(0, kMaxRecordBytes));
    std::string publicText, instance, privateText, mappedText, relayText;
    uint32_t nonce = 0;
    // The script has already removed the ticket it returned and has not stored this player's, so a
    // ticket that does not parse leaves neither in the queue.
    if (!(in >> publicText >> instance >> privateText >> nonce >> mappedText >> relayText))
        return Queued::Failed;
    const auto playerPublic = lobby::ParseAddress(publicText);
    const auto playerPrivate = ReadAddressOrUnknown(privateText);
    const auto playerMapped = ReadAddressOrUnknown(mappedText);
    const auto playerRelay = ReadAddressOrUnknown(relayText);
    if (!playerPublic || !playerPrivate || !playerMapped || !playerRelay || playerPublic->port == 0)
        return Queued::Failed;
    // The order here is that of the record's fields, not of the words: the instance is second in
    // the text and fourth here.
    other = {*playerPublic, *playerPrivate, nonce, instance, *playerMapped, *playerRelay};
    return Queued::Paired;
}

// Overwrites the mark the script left for this player and starts its minute afresh. Storing comes
// before publishing, so the answer can already be read when the note arrives.
void RedisRooms::TellWaiting(const TicketRecord& player, const std::vector<uint8_t>& matched) {
    const std::string hex = Hex(matched);
    redisReply* r =
        Command("SET %s %s PX 60000", WaitingKey(player.playerPublic).c_str(), hex.c_str());
    if (r) freeReplyObject(r);
    const std::string note = "QUICK " + lobby::AddressText(player.playerPublic) + " " + hex;
    r = Command("PUBLISH %s %s", Channel(player.instance).c_str(), note.c_str());
    if (r) freeReplyObject(r);
}

// Nullopt means no key or a failed command. A key that exists but holds no digits gives an empty
// vector instead. Reading does not remove the key, so a repeated question gets the same answer
// until it expires.
std::optional<std::vector<uint8_t>> RedisRooms::WaitingPaired(const lobby::Address& player) {
    redisReply* r = Command("GET %s", WaitingKey(player).c_str());
    if (!r) return std::nullopt;
    std::optional<std::vector<uint8_t>> paired;
    if (r->type == REDIS_REPLY_STRING) paired = Unhex(std::string(r->str, r->len));
    freeReplyObject(r);
    return paired;
}

// Has neither NX nor XX, so one call serves both to show a socket and to renew it, and the latest
// record wins. While the key lives, Publish refuses the code to new rooms.
bool RedisRooms::ShowWatch(const lobby::RoomCode& code, const WatchRecord& watch,
                           int64_t lifetimeMs) {
    const std::string value = instance_ + " " + lobby::AddressText(watch.watchPublic) + " " +
                              AddressOrUnknown(watch.watchPrivate) + " " +
                              std::to_string(watch.nonce);
    redisReply* r = Command("SET %s %s PX %lld", WatchKey(code).c_str(), value.c_str(),
                            static_cast<long long>(lifetimeMs));
    if (!r) return false;
    freeReplyObject(r);
    return true;
}

std::optional<lobby::SharedRooms::WatchRecord> RedisRooms::FindWatch(const lobby::RoomCode& code) {
    redisReply* r = Command("GET %s", WatchKey(code).c_str());
    if (!r) return std::nullopt;
    std::optional<WatchRecord> watch;
    if (r->type == REDIS_REPLY_STRING) watch = ReadWatch(std::string(r->str, r->len));
    freeReplyObject(r);
    return watch;
}

// Makes the code available to Publish again without waiting for the key to expire.
void RedisRooms::HideWatch(const lobby::RoomCode& code) {
    redisReply* r = Command("DEL %s", WatchKey(code).c_str());
    if (r) freeReplyObject(r);
}

std::optional<lobby::Address> RedisRooms::RoomHost(const lobby::RoomCode& code) {
    redisReply* r = Command("GET %s", RoomKey(code).c_str());
    if (!r) return std::nullopt;
    std::optional<std::pair<std::string, HostRecord>> room;
    if (r->type == REDIS_REPLY_STRING) room = ReadRoom(std::string(r->str, r->len));
    freeReplyObject(r);
    if (!room) return std::nullopt;
    return room->second.hostPublic;
}

// Only published, with no copy under a key, so a note that finds nobody listening is gone.
void RedisRooms::TellWatcher(const lobby::RoomCode& code, const WatchRecord& watch,
                             const std::vector<uint8_t>& coming) {
    const std::string note = "WATCH " + lobby::CodeText(code) + " " +
                             lobby::AddressText(watch.watchPublic) + " " + Hex(coming);
    redisReply* r = Command("PUBLISH %s %s", Channel(watch.instance).c_str(), note.c_str());
    if (r) freeReplyObject(r);
}

// The main loop must ask afresh before each poll, since Mend may replace the link. Poll skips an
// entry whose descriptor is -1.
int RedisRooms::NoteSocket() const {
    return notes_ ? notes_->fd : -1;
}

// Call it only once poll has reported the socket: the link has no timeout, so reading with nothing
// there would block the whole lobby.
std::vector<RedisRooms::Note> RedisRooms::ReadNotes() {
    std::vector<Note> notes;
    if (!notes_) return notes;
    // One read takes in whatever has arrived, which may be several notes or part of one. Failure
    // drops the link, and Mend subscribes again.
    if (redisBufferRead(notes_) != REDIS_OK) {
        std::cerr << "skyduel-lobby: Redis: the notes link broke: " << notes_->errstr << "\n";
        redisFree(notes_);
        notes_ = nullptr;
        return notes;
    }
    for (int n = 0; n < 1024; ++n) {
        void* reply = nullptr;
        // A null reply means the buffer holds no further complete message; a partial one stays
        // there until a later read finishes it.
        if (redisGetReplyFromReader(notes_, &reply) != REDIS_OK || reply == nullptr) break;
        auto* r = static_cast<redisReply*>(reply);
        // ["message", channel, "CODE HOST HEX" | "QUICK PLAYER HEX" | "WATCH CODE SOCKET HEX"]
        if (r->type == REDIS_REPLY_ARRAY && r->elements == 3 &&
            r->element[2]->type == REDIS_REPLY_STRING && r->element[2]->len <= kMaxNoteBytes) {
            std::istringstream in(std::string(r->element[2]->str, r->element[2]->len));
            std::string first, codeText, hostText, hex;
            in >> first;
            Note::Kind kind = Note::Kind::Host;
            if (first == "QUICK") {
                kind = Note::Kind::Quick;
            } else if (first == "WATCH") {
                kind = Note::Kind::Watch;
                in >> codeText;
            } else {
                codeText = first;
            }
            if (in >> hostText >> hex) {
                // A quick-match note has no code, so an empty one stands in to pass the check
                // below. For the other kinds a code that does not parse drops the note.
                const auto code =
                    kind == Note::Kind::Quick ? lobby::RoomCode{} : lobby::ReadCode(codeText);
                const auto host = lobby::ParseAddress(hostText);
                const auto bytes = Unhex(hex);
                if (code && host && bytes) notes.push_back({kind, *code, *host, *bytes});
            }
        }
        freeReplyObject(r);
    }
    return notes;
}

}  // namespace lobby_server
