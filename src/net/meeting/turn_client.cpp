/*
 * Runs one relay allocation as a state machine driven wholly by its caller. Request builds a
 * datagram, puts it in the outbox and remembers it in pending_; Receive matches an answer to it by
 * transaction id, and Succeeded or Refused then decides the next request. Service resends what is
 * overdue and starts refreshes, so it has to be called again by the time NextDueMs gives. Nothing
 * reaches the relay until the caller drains TakeOutgoing, while Wrap hands its datagram straight
 * back. Peers are compared by host, without port, and in one form whether IPv4 came plain or
 * inside IPv6.
 */
#include "net/meeting/turn_client.h"

#include <arpa/inet.h>
#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace net {
namespace {

constexpr uint32_t kUdpTransport = 17u << 24;  // REQUESTED-TRANSPORT: UDP, then three zeros
// A stale nonce is taken as often as this in a row before the relay is thought broken.
constexpr int kStaleRetries = 3;
// What one Send indication may carry: a UDP datagram less the indication's own header,
// XOR-PEER-ADDRESS (IPv6 at most) and DATA's header.
constexpr size_t kMaxWrapped = 65507 - stun::kHeaderSize - 24 - 4;

// The id is what ties an answer to its request in Answered, so it is drawn at random for each new
// request; a resend keeps the old one.
stun::TransactionId NewTransaction() {
    stun::TransactionId id;
    randombytes_buf(id.data(), id.size());
    return id;
}

// Brings an IPv4-mapped IPv6 address down to plain IPv4 so that both spellings compare equal;
// anything else comes back unchanged. The IPv4 address is the last four of the sixteen bytes, and
// the port is copied as it is because both structures hold it in network order.
Address Unmapped(const Address& a) {
    if (a.storage.ss_family != AF_INET6) return a;
    const auto& six = reinterpret_cast<const sockaddr_in6&>(a.storage);
    if (!IN6_IS_ADDR_V4MAPPED(&six.sin6_addr)) return a;
    sockaddr_in four{};
    four.sin_family = AF_INET;
    four.sin_port = six.sin6_port;
    std::memcpy(&four.sin_addr, &six.sin6_addr.s6_addr[12], 4);
    Address out;
    std::memcpy(&out.storage, &four, sizeof four);
    out.length = sizeof four;
    return out;
}

// Reduces an address to its host for SameHost. The IPv6 flow label goes too, since it belongs to
// the traffic and not to the host; the scope id is left as it was.
Address WithoutPort(const Address& a) {
    Address out = Unmapped(a);
    if (out.storage.ss_family == AF_INET) {
        reinterpret_cast<sockaddr_in&>(out.storage).sin_port = 0;
    } else if (out.storage.ss_family == AF_INET6) {
        reinterpret_cast<sockaddr_in6&>(out.storage).sin6_port = 0;
        reinterpret_cast<sockaddr_in6&>(out.storage).sin6_flowinfo = 0;
    }
    return out;
}

}  // namespace

bool SameEndpoint(const Address& a, const Address& b) {
    return Unmapped(a) == Unmapped(b);
}

bool SameHost(const Address& a, const Address& b) {
    return WithoutPort(a) == WithoutPort(b);
}

// Goes through the plain form first, so an address already mapped comes out mapped again for an
// IPv6 socket. A true IPv6 address is returned as IPv6 even when the family asked for is AF_INET,
// as it has no IPv4 form.
Address ForFamily(const Address& address, int family) {
    const Address plain = Unmapped(address);
    if (family != AF_INET6 || plain.storage.ss_family != AF_INET) return plain;
    const auto& four = reinterpret_cast<const sockaddr_in&>(plain.storage);
    sockaddr_in6 six{};
    six.sin6_family = AF_INET6;
    six.sin6_port = four.sin_port;
    // Ten zero bytes, two of 0xff, then the four IPv4 bytes make the mapped form that Unmapped
    // recognises.
    six.sin6_addr.s6_addr[10] = 0xff;
    six.sin6_addr.s6_addr[11] = 0xff;
    std::memcpy(&six.sin6_addr.s6_addr[12], &four.sin_addr, 4);
    Address out;
    std::memcpy(&out.storage, &six, sizeof six);
    out.length = sizeof six;
    return out;
}

TurnClient::TurnClient(TurnAccount account, TurnTimings timings)
    : account_(std::move(account)), timings_(timings) {
    // randombytes_buf needs libsodium started; starting it twice is harmless.
    if (sodium_init() < 0) Fail("The relay cannot be used: no random numbers.");
}

// Does nothing while an allocation is being made or held, or after Release. The realm, nonce and
// key of an earlier try are kept, so a new try after a failure is signed from its first request if
// a key was already made.
void TurnClient::Allocate(int64_t nowMs) {
    if (state_ != TurnState::Idle && state_ != TurnState::Failed) return;
    state_ = TurnState::Allocating;
    failure_.clear();
    clearedMismatch_ = false;
    Request(Kind::Allocate, nullptr, timings_.lifetimeS, nowMs);
}

// Before the allocation exists the peer is only noted as Asking, and Succeeded sends the requests
// once the relay has answered. A peer already Asking or Granted is left alone; a Refused one is
// asked for again. Looking the host up first keeps one entry per host.
void TurnClient::Permit(const Address& peer, int64_t nowMs) {
    if (state_ == TurnState::Released) return;
    Permitted* known = FindPermission(peer);
    if (known && known->state != PermissionState::Refused) return;
    if (!known) {
        permissions_.push_back({peer, PermissionState::Asking, 0});
        known = &permissions_.back();
    }
    known->state = PermissionState::Asking;
    if (state_ == TurnState::Allocated) Request(Kind::Permission, &peer, 0, nowMs);
}

void TurnClient::Release(int64_t nowMs) {
    (void)nowMs;
    if (state_ == TurnState::Released) return;
    // An allocation asked for with credentials may exist at the relay even when its answer has
    // not come: the release goes whenever credentials were sent.
    if (!key_.empty() && (state_ == TurnState::Allocated || state_ == TurnState::Allocating)) {
        // Built directly and not through Request, so it never enters pending_ and is never resent.
        // The caller still has to drain TakeOutgoing once after Release for it to leave.
        Pending release{Kind::Release, NewTransaction(), {}, 0, 0, 0, {}, 0, true};
        outbox_.push_back(Build(release));
    }
    state_ = TurnState::Released;
    pending_.clear();
    relayed_.reset();
}

// With the default timings the waits after sends 1 to 4 are 250, 500, 1000 and 2000 ms, and after
// the fifth it is lastWaitMs, 4000 ms. The count starts at 1, as the shift is by sends - 1.
int64_t TurnClient::ResendWait(int sends) const {
    // After the last send, a last wait for its answer.
    return sends < timings_.sends ? int64_t(timings_.firstResendMs) << (sends - 1)
                                  : timings_.lastWaitMs;
}

void TurnClient::Request(Kind kind, const Address* peer, uint32_t lifetime, int64_t nowMs,
                         int staleRetries) {
    Pending p{kind,
              NewTransaction(),
              {},
              1,
              nowMs + ResendWait(1),
              staleRetries,
              peer ? *peer : Address{},
              lifetime,
              !key_.empty()};
    // The finished bytes are kept so that a resend is the same datagram with the same id, and a
    // late answer to an earlier copy still matches. Whether it was signed is recorded from the
    // same key_ test that Build makes, so the two agree.
    p.bytes = Build(p);
    outbox_.push_back(p.bytes);
    pending_.push_back(std::move(p));
}

std::vector<uint8_t> TurnClient::Build(const Pending& p) const {
    // Refresh, Clear and Release are all the Refresh method on the wire; only the lifetime tells
    // them apart, zero meaning that the allocation is to be freed.
    const stun::Method method = p.kind == Kind::Allocate     ? stun::Method::Allocate
                                : p.kind == Kind::Permission ? stun::Method::CreatePermission
                                                             : stun::Method::Refresh;
    stun::Writer w(method, stun::Class::Request, p.id);
    switch (p.kind) {
        case Kind::Allocate:
            w.AddU32(stun::kRequestedTransport, kUdpTransport);
            w.AddU32(stun::kLifetime, p.lifetime);
            break;
        case Kind::Refresh:
            w.AddU32(stun::kLifetime, p.lifetime);
            break;
        case Kind::Clear:
        case Kind::Release:
            w.AddU32(stun::kLifetime, 0);
            break;
        case Kind::Permission:
            w.AddXorAddress(stun::kXorPeerAddress, p.peer);
            break;
    }
    // The first Allocate goes without credentials: the relay's 401 names the realm and nonce.
    if (!key_.empty()) {
        w.Add(stun::kUsername, account_.username);
        w.Add(stun::kRealm, realm_);
        w.Add(stun::kNonce, nonce_);
        // The order matters: the integrity code covers the attributes written before it, and the
        // fingerprint, covering the integrity too, must come last.
        w.AddIntegrity(key_);
    }
    w.AddFingerprint();
    return w.Bytes();
}

std::optional<TurnClient::Relayed> TurnClient::Receive(const uint8_t* data, size_t size,
                                                       int64_t nowMs) {
    // Failed is let through here but leads nowhere: Fail has emptied pending_, so no answer
    // matches, and data is taken only when Allocated.
    if (state_ == TurnState::Idle || state_ == TurnState::Released) return std::nullopt;
    const std::optional<stun::Message> message = stun::Read(data, size);
    if (!message) return std::nullopt;
    if (message->kind == stun::Class::Indication && message->method == stun::Method::Data) {
        return DataIndication(*message);
    }
    if (message->kind == stun::Class::Success || message->kind == stun::Class::Error) {
        Answered(*message, nowMs);
    }
    return std::nullopt;
}

std::optional<TurnClient::Relayed> TurnClient::DataIndication(const stun::Message& m) const {
    if (state_ != TurnState::Allocated) return std::nullopt;
    const stun::Attribute* peerAttr = m.Find(stun::kXorPeerAddress);
    const stun::Attribute* data = m.Find(stun::kData);
    if (!peerAttr || !data) return std::nullopt;
    std::optional<Address> peer = stun::ReadXorAddress(m, *peerAttr);
    if (!peer) return std::nullopt;
    // The relay lets in only the permitted; anything else claiming to come from it is forged.
    const Permitted* permitted = FindPermission(*peer);
    // Asking is enough because the relay may already have installed the permission while its
    // answer is still on the way, and a peer's datagram can overtake that answer.
    if (!permitted || (permitted->state != PermissionState::Asking &&
                       permitted->state != PermissionState::Granted)) {
        return std::nullopt;
    }
    Relayed out;
    out.peer = *peer;
    // The bytes are copied out, since the message they lie in ends with Receive. A DATA attribute
    // of length zero gives a result with empty bytes, not nothing.
    out.bytes.assign(m.Value(*data), m.Value(*data) + data->length);
    return out;
}

// An answer that fails a check is dropped before the request is erased, so the request stays in
// pending_ and goes on being resent until a proper answer comes or its sends run out.
void TurnClient::Answered(const stun::Message& message, int64_t nowMs) {
    const auto it = std::find_if(pending_.begin(), pending_.end(),
                                 [&](const Pending& p) { return p.id == message.id; });
    if (it == pending_.end()) return;
    const bool signedRequest = it->authenticated;
    if (message.kind == stun::Class::Success) {
        // A success must be the relay's own: signed with the same key, nothing unknown in it.
        if (!signedRequest || !stun::IntegrityHolds(message, key_) || message.unknownRequired) {
            return;
        }
        // Copied before the erase because the handlers still need the request and may push new
        // ones into pending_, which would leave a reference into the vector dangling.
        const Pending p = *it;
        pending_.erase(it);
        Succeeded(p, message, nowMs);
        return;
    }
    const stun::Attribute* codeAttr = message.Find(stun::kErrorCode);
    const std::optional<int> code =
        codeAttr ? stun::ReadErrorCode(message, *codeAttr) : std::nullopt;
    if (!code) return;
    // A refusal may come unsigned (a 401 always does), but a signed one must hold.
    if (message.integrityAt && signedRequest && !stun::IntegrityHolds(message, key_)) return;
    const Pending p = *it;
    pending_.erase(it);
    Refused(p, message, *code, nowMs);
}

void TurnClient::Succeeded(const Pending& p, const stun::Message& m, int64_t nowMs) {
    // The lifetime granted (the one asked for when the answer leaves it out), a minute at least
    // so a relay granting seconds is not refreshed in a storm.
    uint32_t lifetime = p.lifetime;
    if (const stun::Attribute* granted = m.Find(stun::kLifetime)) {
        if (const std::optional<uint32_t> value = stun::ReadU32(m, *granted)) lifetime = *value;
    }
    lifetime = std::max<uint32_t>(lifetime, 60);
    switch (p.kind) {
        case Kind::Clear:
            // The stale allocation of an earlier game on this port is gone: ask again.
            Request(Kind::Allocate, nullptr, timings_.lifetimeS, nowMs);
            return;
        case Kind::Allocate: {
            // The relayed address is the whole point of the allocation, so an answer without a
            // readable one fails the client; the mapped address is optional.
            const stun::Attribute* relayedAttr = m.Find(stun::kXorRelayedAddress);
            const std::optional<Address> relayed =
                relayedAttr ? stun::ReadXorAddress(m, *relayedAttr) : std::nullopt;
            if (!relayed) {
                Fail("The relay's answer was broken.");
                return;
            }
            relayed_ = relayed;
            if (const stun::Attribute* mapped = m.Find(stun::kXorMappedAddress)) {
                mapped_ = stun::ReadXorAddress(m, *mapped);
            }
            state_ = TurnState::Allocated;
            // Half the lifetime leaves time to resend before expiry: 600 s granted gives a refresh
            // 300,000 ms from now.
            refreshMs_ = nowMs + int64_t(lifetime) * 1000 / 2;
            // Sends what Permit noted before the allocation existed, and what Fail set back to
            // Asking when an earlier allocation was lost.
            for (Permitted& permission : permissions_) {
                if (permission.state == PermissionState::Asking) {
                    Request(Kind::Permission, &permission.peer, 0, nowMs);
                }
            }
            return;
        }
        case Kind::Refresh:
            refreshMs_ = nowMs + int64_t(lifetime) * 1000 / 2;
            return;
        case Kind::Permission:
            if (Permitted* permission = FindPermission(p.peer)) {
                permission->state = PermissionState::Granted;
                permission->refreshMs = nowMs + timings_.permissionRefreshMs;
            }
            return;
        case Kind::Release:
            return;
    }
}

void TurnClient::Refused(const Pending& p, const stun::Message& m, int code, int64_t nowMs) {
    const stun::Attribute* realm = m.Find(stun::kRealm);
    const stun::Attribute* nonce = m.Find(stun::kNonce);
    // 401 to a request without credentials, or 438 (stale nonce): the same request again with
    // the realm and nonce the relay named.
    const bool unsignedChallenge = code == 401 && !p.authenticated;
    // Only 438 counts towards the limit: three stale answers in a row raise staleRetries from 0 to
    // 3, and a fourth falls through to the switch as a plain refusal. A 401 to a signed request
    // also falls through, because the credentials themselves were turned down. Without a realm in
    // the answer, the one learned earlier is used.
    if ((unsignedChallenge || code == 438) && nonce && (realm || !realm_.empty()) &&
        p.staleRetries < kStaleRetries && nonce->length > 0 && nonce->length <= 763) {
        if (realm) {
            if (realm->length == 0 || realm->length > 763)
                return Fail("The relay's answer was broken.");
            realm_ = std::string(m.Text(*realm));
        }
        nonce_ = std::string(m.Text(*nonce));
        key_ = stun::LongTermKey(account_.username, realm_, account_.password);
        // A new request and not a resend, because the new nonce changes the signed bytes. Its
        // kind, peer and lifetime carry over, so the handlers treat its answer as they would the
        // first one's.
        Request(p.kind, &p.peer, p.lifetime, nowMs, p.staleRetries + (code == 438 ? 1 : 0));
        return;
    }
    switch (p.kind) {
        case Kind::Allocate:
            if (code == 437 && !clearedMismatch_) {
                // This port still holds an allocation (an earlier game that ended without
                // releasing it): release that one, then ask again.
                clearedMismatch_ = true;
                // The flag lets this happen once per Allocate call; a second 437 fails the client
                // instead of going round between Clear and Allocate for good.
                Request(Kind::Clear, nullptr, 0, nowMs);
                return;
            }
            if (code == 401) return Fail("The relay refused the game's credentials.");
            return Fail("The relay refused the allocation (" + std::to_string(code) + ").");
        case Kind::Refresh:
            if (code == 401) return Fail("The relay's credentials ran out.");
            return Fail("The relay ended the allocation (" + std::to_string(code) + ").");
        case Kind::Clear:
            // No allocation to clear after all (437): one more try at making one.
            if (code == 437) return Request(Kind::Allocate, nullptr, timings_.lifetimeS, nowMs);
            return Fail("The relay refused the allocation (" + std::to_string(code) + ").");
        case Kind::Permission:
            // A refusal touches this peer alone and the allocation lives on. Permit may ask for
            // the peer again later.
            if (Permitted* permission = FindPermission(p.peer)) {
                permission->state = PermissionState::Refused;
            }
            return;
        case Kind::Release:
            return;
    }
}

void TurnClient::Service(int64_t nowMs) {
    if (state_ == TurnState::Idle || state_ == TurnState::Released || state_ == TurnState::Failed) {
        return;
    }
    // Gathered first and handled after the loop, because Request appends to pending_ and would
    // invalidate the iterator walking it.
    std::vector<Pending> timedOut;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (nowMs < it->dueMs) {
            ++it;
            continue;
        }
        if (it->sends < timings_.sends) {
            outbox_.push_back(it->bytes);
            ++it->sends;
            // Counted from now and not from the missed time, so a late call sends one copy of each
            // overdue request and not a burst.
            it->dueMs = nowMs + ResendWait(it->sends);
            ++it;
            continue;
        }
        timedOut.push_back(*it);
        it = pending_.erase(it);
    }
    for (const Pending& p : timedOut) {
        if (p.kind == Kind::Allocate || p.kind == Kind::Clear) {
            return Fail("The relay does not answer.");
        }
        if (p.kind == Kind::Refresh) return Fail("The relay stopped answering.");
        // A permission unanswered is asked again: the other player needs it.
        Request(Kind::Permission, &p.peer, 0, nowMs);
    }
    if (state_ != TurnState::Allocated) return;
    // Tells whether such a request is still waiting for its answer; a null peer matches on kind
    // alone.
    const auto refreshing = [&](Kind kind, const Address* peer) {
        return std::any_of(pending_.begin(), pending_.end(), [&](const Pending& p) {
            return p.kind == kind && (!peer || SameHost(p.peer, *peer));
        });
    };
    if (nowMs >= refreshMs_ && !refreshing(Kind::Refresh, nullptr)) {
        // Switched off until the answer sets it again in Succeeded. Otherwise NextDueMs would keep
        // reporting a time already past while the request waits.
        refreshMs_ = std::numeric_limits<int64_t>::max();
        Request(Kind::Refresh, nullptr, timings_.lifetimeS, nowMs);
    }
    for (Permitted& permission : permissions_) {
        if (permission.state == PermissionState::Granted && nowMs >= permission.refreshMs &&
            !refreshing(Kind::Permission, &permission.peer)) {
            permission.refreshMs = std::numeric_limits<int64_t>::max();
            Request(Kind::Permission, &permission.peer, 0, nowMs);
        }
    }
}

int64_t TurnClient::NextDueMs() const {
    int64_t due = std::numeric_limits<int64_t>::max();
    // In the other states Service returns at once, so there is no time to wake for.
    if (state_ != TurnState::Allocating && state_ != TurnState::Allocated) return due;
    for (const Pending& p : pending_) due = std::min(due, p.dueMs);
    if (state_ == TurnState::Allocated) {
        due = std::min(due, refreshMs_);
        for (const Permitted& permission : permissions_) {
            if (permission.state == PermissionState::Granted) {
                due = std::min(due, permission.refreshMs);
            }
        }
    }
    return due;
}

std::vector<std::vector<uint8_t>> TurnClient::TakeOutgoing() {
    std::vector<std::vector<uint8_t>> out;
    out.swap(outbox_);
    return out;
}

std::vector<uint8_t> TurnClient::Wrap(const Address& peer,
                                      const std::vector<uint8_t>& bytes) const {
    // An empty result means there is nothing to send, so the caller must check for it. An
    // indication gets no answer, which is why nothing is recorded in pending_.
    if (state_ != TurnState::Allocated || bytes.size() > kMaxWrapped) return {};
    // Indications carry no MESSAGE-INTEGRITY (the relay checks the permission and the sender's
    // address); the game's own datagrams inside are sealed.
    stun::Writer w(stun::Method::Send, stun::Class::Indication, NewTransaction());
    w.AddXorAddress(stun::kXorPeerAddress, peer);
    w.Add(stun::kData, bytes.data(), bytes.size());
    return w.Bytes();
}

PermissionState TurnClient::Permission(const Address& peer) const {
    const Permitted* permission = FindPermission(peer);
    return permission ? permission->state : PermissionState::None;
}

// Ends the allocation but keeps the list of peers: all go back to Asking, even the Refused, so a
// later Allocate asks for them again. Clearing pending_ makes late answers match nothing. The
// outbox is not emptied, so datagrams already queued can still be taken.
void TurnClient::Fail(std::string text) {
    state_ = TurnState::Failed;
    failure_ = std::move(text);
    pending_.clear();
    relayed_.reset();
    refreshMs_ = std::numeric_limits<int64_t>::max();
    for (Permitted& permission : permissions_) permission.state = PermissionState::Asking;
}

// The pointer is into permissions_ and holds only until Permit adds an entry, which may move the
// vector.
TurnClient::Permitted* TurnClient::FindPermission(const Address& peer) {
    for (Permitted& permission : permissions_) {
        if (SameHost(permission.peer, peer)) return &permission;
    }
    return nullptr;
}

const TurnClient::Permitted* TurnClient::FindPermission(const Address& peer) const {
    for (const Permitted& permission : permissions_) {
        if (SameHost(permission.peer, peer)) return &permission;
    }
    return nullptr;
}

}  // namespace net
