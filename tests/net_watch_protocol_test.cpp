// The spectators' datagrams without a socket: the keys both ends derive open each other's
// datagrams and nobody else's, a changed byte or an old sequence number is refused, every
// field out of its range makes the message unreadable, and the game as it stands goes in parts
// that are read only whole and in their place.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "net/watch_protocol.h"
#include "shell/assets.h"

namespace {

// Checks the watch protocol purely in memory: messages are encoded or sealed into byte vectors,
// damaged in one way at a time, and handed back to the decoder or opener. This struct gives the
// sealing tests both ends of one session, each end deriving its keys from its own fresh pair and
// the other's public key. What one end seals goes to the other's OpenWatch, along with a highest
// sequence number that the caller keeps between calls. The unsealed tests work on plain bytes, so
// a refusal there comes from the decoder's own checks and not from the seal. SomeState and PartsOf
// supply a state of known size and its division into parts.
struct Ends {
    net::WatchKeyPair spectator = net::WatchKeyPair::Fresh();
    net::WatchKeyPair host = net::WatchKeyPair::Fresh();
    net::WatchKeys spectatorKeys;
    net::WatchKeys hostKeys;
    Ends() {
        EXPECT_TRUE(net::SpectatorKeys(spectator, host.publicKey, spectatorKeys));
        EXPECT_TRUE(net::HostKeysForSpectator(host, spectator.publicKey, hostKeys));
    }
};

// The two values of each frame are the two sides' buttons. They stay within the nine low bits,
// 0x1ff at most; 0x200 is refused as a bit no button has in the out-of-range cases below.
net::WatchFrames ThreeFrames() {
    net::WatchFrames frames;
    frames.first = 41;
    frames.watching = 3;
    frames.bits = {{0x001, 0x100}, {0x0ff, 0x000}, {0x1ff, 0x1ff}};
    return frames;
}

TEST(NetSpectatorProtocol, TheHostsAnswerAndFramesOpenOnlyForItsSpectator) {
    Ends e;
    net::OnlineStart start;
    start.seed = 0x0123456789abcdefull;
    start.noTimeLimit = 1;
    // The two delays differ, so side 1's value read from side 0's place would fail the check for 7
    // below.
    start.inputDelay[0] = 3;
    start.inputDelay[1] = 7;
    start.battle = net::ChosenBattle{4, 2, {5, 6}, {30, 120}};
    const std::vector<uint8_t> answer = net::SealWatchAnswer(
        e.hostKeys, e.spectator.publicKey, e.host.publicKey, 1, net::WatchStart{start});
    // Takes no session keys, so both public keys must be readable in the answer before anything is
    // opened.
    const auto named = net::ReadWatchAnswerKeys(answer.data(), answer.size());
    ASSERT_TRUE(named);
    EXPECT_EQ(named->spectator, e.spectator.publicKey);
    EXPECT_EQ(named->host, e.host.publicKey);

    // One counter serves both opens that follow, as in a running session: the answer, numbered 1,
    // raises it from 0 to 1, and the frames, numbered 2, are then still newer.
    uint64_t highest = 0;
    const auto opened = net::OpenWatch(e.spectatorKeys, answer.data(), answer.size(), &highest);
    ASSERT_TRUE(opened);
    // A reference into `opened`, which must outlive it. std::get throws if the message turned out
    // to be of another kind, and that fails the test too.
    const auto& got = std::get<net::WatchStart>(*opened).start;
    EXPECT_EQ(got.seed, start.seed);
    EXPECT_EQ(got.noTimeLimit, 1);
    EXPECT_EQ(got.inputDelay[1], 7);
    ASSERT_TRUE(got.battle);
    EXPECT_EQ(*got.battle, *start.battle);
    EXPECT_EQ(highest, 1u);

    const std::vector<uint8_t> frames = net::SealWatch(e.hostKeys, 2, ThreeFrames());
    const auto framesOpened =
        net::OpenWatch(e.spectatorKeys, frames.data(), frames.size(), &highest);
    ASSERT_TRUE(framesOpened);
    const auto& f = std::get<net::WatchFrames>(*framesOpened);
    EXPECT_EQ(f.first, 41u);
    EXPECT_EQ(f.watching, 3);
    EXPECT_EQ(f.bits, ThreeFrames().bits);

    // Another spectator, with keys of its own, opens none of it.
    Ends other;
    uint64_t otherHighest = 0;
    // This spectator's keys come from two other fresh pairs, and its counter starts at 0, so the
    // sequence number 2 cannot be the cause of the refusal.
    EXPECT_FALSE(net::OpenWatch(other.spectatorKeys, frames.data(), frames.size(), &otherHighest));
    // Nor does the host open its own datagrams (each direction has its key).
    uint64_t hostHighest = 0;
    EXPECT_FALSE(net::OpenWatch(e.hostKeys, frames.data(), frames.size(), &hostHighest));
}

TEST(NetSpectatorProtocol, AChangedByteOrAnOldSequenceNumberIsRefused) {
    Ends e;
    const std::vector<uint8_t> sealed = net::SealWatch(e.spectatorKeys, 5, net::WatchAck{1234});
    // Flips one bit in each byte in turn, whatever part of the datagram the byte belongs to, so
    // nothing in it may go unprotected.
    for (size_t i = 0; i < sealed.size(); ++i) {
        std::vector<uint8_t> changed = sealed;
        changed[i] ^= 0x20;
        // Starts again at 0 for each try; otherwise a refusal could be put down to the sequence
        // number instead of the changed byte.
        uint64_t highest = 0;
        EXPECT_FALSE(net::OpenWatch(e.hostKeys, changed.data(), changed.size(), &highest))
            << "byte " << i;
    }
    // Cut short at every length.
    for (size_t n = 0; n < sealed.size(); ++n) {
        // Length 0 is included, so the opener must cope with a datagram that has no bytes at all.
        uint64_t highest = 0;
        EXPECT_FALSE(net::OpenWatch(e.hostKeys, sealed.data(), n, &highest)) << "length " << n;
    }
    uint64_t highest = 0;
    // The untouched datagram opens, which shows that the refusals above came from the damage and
    // not from the keys. It also leaves the counter at 5 for the replays below.
    ASSERT_TRUE(net::OpenWatch(e.hostKeys, sealed.data(), sealed.size(), &highest));
    EXPECT_EQ(highest, 5u);
    // The same datagram again, and an older one sealed rightly, are replays.
    EXPECT_FALSE(net::OpenWatch(e.hostKeys, sealed.data(), sealed.size(), &highest));
    // Properly sealed but numbered 4, below the 5 already seen, so only its age can get it
    // refused.
    const std::vector<uint8_t> older = net::SealWatch(e.spectatorKeys, 4, net::WatchAck{1});
    EXPECT_FALSE(net::OpenWatch(e.hostKeys, older.data(), older.size(), &highest));
    // A refused datagram must leave the counter where it was.
    EXPECT_EQ(highest, 5u);
}

TEST(NetSpectatorProtocol, MessagesWithAFieldOutOfRangeAreUnreadable) {
    // Each case: the plain message bytes (tag first), and whether it reads.
    const struct {
        const char* what;
        // Numbers go lowest byte first: {4, 10, 0, 0, 0} is tag 4 and frame 10. In the frames
        // message the count is at offset 6 and each frame takes four bytes, two a side, so 0x03,
        // 0x00, 0x00, 0x01 is 0x0003 for side 0 and 0x0100 for side 1. A count of 2 with four
        // bytes behind it is therefore one frame short.
        std::vector<uint8_t> bytes;
        // Valid neighbours stand beside the refused rows, so a decoder that refused everything
        // would fail as well. Character 6, for instance, is refused on side 0 but read on side 1.
        bool reads;
    } cases[] = {
        {"ack", {4, 10, 0, 0, 0}, true},
        {"ack beyond the longest session", {4, 0xff, 0xff, 0xff, 0x7f}, false},
        {"ack with a byte left over", {4, 10, 0, 0, 0, 0}, false},
        {"ack cut short", {4, 10, 0}, false},
        {"bye", {5}, true},
        {"unknown tag", {9, 0}, false},
        {"parts held", {7, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}, true},
        {"parts held of frame 0", {7, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}, false},
        {"parts held cut short", {7, 1, 0, 0, 0, 3, 0, 0, 0}, false},
        {"empty", {}, false},
        {"refusal: full", {1, 1}, true},
        {"refusal of no known reason", {1, 9}, false},
        {"one frame", {2, 1, 0, 0, 0, 0, 1, 0, 0x03, 0x00, 0x00, 0x01}, true},
        {"frames counted as none", {2, 1, 0, 0, 0, 0, 0, 0}, false},
        {"frames from frame 0", {2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, false},
        {"frames counted one more than they hold", {2, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0}, false},
        {"a bit no button has", {2, 1, 0, 0, 0, 0, 1, 0, 0x00, 0x02, 0, 0}, false},
        {"start without a battle", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0}, true},
        {"start with a state first", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 0, 1}, true},
        {"start with a state flag of 2", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 0, 2}, false},
        {"start without its state flag", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 0}, false},
        {"start with an input delay of 11",
         {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 11, 2, 0, 0, 0, 0},
         false},
        {"start with a computer level of 4",
         {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 4, 0, 0, 0},
         false},
        {"start with field 11",
         {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 1, 11, 1, 1, 2, 0, 0, 0, 0, 0},
         false},
        {"start with character 6 on side 0",
         {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 1, 3, 1, 6, 2, 0, 0, 0, 0, 0},
         false},
        {"start with a battle",
         {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 1, 3, 1, 5, 6, 0, 0, 0, 0, 0},
         true},
    };
    for (const auto& c : cases) {
        // For the "empty" case data() may be null with a size of 0, which the decoder has to take
        // as unreadable.
        EXPECT_EQ(net::DecodeWatchMessage(c.bytes.data(), c.bytes.size()).has_value(), c.reads)
            << c.what;
    }
}

TEST(NetSpectatorProtocol, TheOpeningIsReadOnlyWhole) {
    net::WatchRequest request;
    request.spectatorKey = net::WatchKeyPair::Fresh().publicKey;
    request.build = 77;
    request.assets = 99;
    const std::vector<uint8_t> bytes = net::EncodeWatchRequest(request);
    const auto read = net::DecodeWatchRequest(bytes.data(), bytes.size());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->spectatorKey, request.spectatorKey);
    EXPECT_EQ(read->build, 77u);
    EXPECT_EQ(read->assets, 99u);
    EXPECT_FALSE(read->fromStart);
    std::vector<uint8_t> fromStart = bytes;
    // The last byte is the from-the-start flag: 0 as encoded above, 1 when set, and 2 must make
    // the whole request unreadable rather than count as true.
    fromStart.back() = 1;
    EXPECT_TRUE(net::DecodeWatchRequest(fromStart.data(), fromStart.size())->fromStart);
    fromStart.back() = 2;
    EXPECT_FALSE(net::DecodeWatchRequest(fromStart.data(), fromStart.size()));
    EXPECT_FALSE(net::DecodeWatchRequest(bytes.data(), bytes.size() - 1));
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(net::DecodeWatchRequest(longer.data(), longer.size()));
    std::vector<uint8_t> otherVersion = bytes;
    // Relies on the version being the third byte of the request; if the layout moves it, this
    // index must move too.
    otherVersion[2] = net::kWatchProtocolVersion + 1;
    EXPECT_FALSE(net::DecodeWatchRequest(otherVersion.data(), otherVersion.size()));
}

// A state as the host sends it: 2,600 bytes of game, so three parts, the last one short.
BattleAsItStands SomeState() {
    BattleAsItStands state;
    state.character[0] = 2;
    state.character[1] = 6;
    state.field = 10;
    // Fills whatever the fixed 10 bytes and the four bytes per file slot leave over, so the
    // encoded state is 2,600 bytes however many slots there are.
    for (int i = 0; i < 2600 - 10 - 4 * (kImageSlotCount + kSoundSlotCount); ++i) {
        state.shared.bytes.push_back(uint8_t(i * 7));
    }
    // Each slot gets a different number, so files read back into the wrong slots would show.
    for (int slot = 0; slot < kImageSlotCount; ++slot) state.imageFiles[slot] = 1000u + slot;
    state.soundFiles[14] = GameFileId("zaku.wav");
    return state;
}

std::vector<net::WatchStatePart> PartsOf(const std::vector<uint8_t>& bytes, uint32_t frame) {
    std::vector<net::WatchStatePart> parts;
    const uint32_t total = uint32_t(bytes.size());
    for (uint32_t i = 0; i < net::WatchStatePartCount(total); ++i) {
        net::WatchStatePart part;
        part.frame = frame;
        part.total = total;
        part.index = uint8_t(i);
        // For 2,600 bytes the parts start at 0, 1,024 and 2,048; the end is held to the size,
        // which leaves 552 bytes for the last.
        const uint32_t at = i * net::kWatchStatePartBytes;
        part.bytes.assign(bytes.begin() + at,
                          bytes.begin() + std::min<size_t>(bytes.size(), at + 1024));
        parts.push_back(part);
    }
    return parts;
}

TEST(NetSpectatorProtocol, TheGameAsItStandsReadsBackOnlyWhole) {
    const BattleAsItStands state = SomeState();
    const std::vector<uint8_t> bytes = net::EncodeWatchState(state);
    // The part count and the spoilt totals in the next test depend on this exact size.
    ASSERT_EQ(bytes.size(), 2600u);
    const auto back = net::DecodeWatchState(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->character[1], 6);
    EXPECT_EQ(back->field, 10);
    EXPECT_EQ(back->shared.bytes, state.shared.bytes);
    EXPECT_EQ(back->imageFiles, state.imageFiles);
    EXPECT_EQ(back->soundFiles, state.soundFiles);
    // Each kind of damage starts from a new copy of the good bytes, so only one thing is wrong at
    // a time.
    std::vector<uint8_t> changed = bytes;
    changed.pop_back();
    EXPECT_FALSE(net::DecodeWatchState(changed)) << "a byte short";
    changed = bytes;
    changed.push_back(0);
    EXPECT_FALSE(net::DecodeWatchState(changed)) << "a byte more";
    changed = bytes;
    changed[6] += 1;  // the game state's length, one more than it holds
    EXPECT_FALSE(net::DecodeWatchState(changed)) << "a length past the files";
    EXPECT_FALSE(net::DecodeWatchState({})) << "nothing";
    EXPECT_FALSE(net::DecodeWatchState(std::vector<uint8_t>(net::kMaxWatchStateBytes + 1, 0)))
        << "more than a state may hold";
}

TEST(NetSpectatorProtocol, AStatePartIsReadOnlyInItsPlaceAndWhole) {
    const std::vector<uint8_t> bytes = net::EncodeWatchState(SomeState());
    const std::vector<net::WatchStatePart> parts = PartsOf(bytes, 4321);
    ASSERT_EQ(parts.size(), 3u);
    for (const net::WatchStatePart& part : parts) {
        const std::vector<uint8_t> plain = net::EncodeWatchMessage(part);
        const auto read = net::DecodeWatchMessage(plain.data(), plain.size());
        ASSERT_TRUE(read) << int(part.index);
        EXPECT_EQ(std::get<net::WatchStatePart>(*read).bytes, part.bytes);
    }
    // Each case spoils one thing of the last part (tag, frame 4, total 4, index 1, bytes).
    const struct {
        const char* what;
        // Edits the encoded message in place. Offsets follow the layout given above: frame at 1 to
        // 4, total at 5 to 8, index at 9, bytes from 10 on.
        std::function<void(std::vector<uint8_t>&)> spoil;
    } cases[] = {
        {"a byte short", [](auto& m) { m.pop_back(); }},
        {"a byte more", [](auto& m) { m.push_back(0); }},
        {"no bytes", [](auto& m) { m.resize(10); }},
        {"cut in its head", [](auto& m) { m.resize(7); }},
        {"frame 0", [](auto& m) { m[1] = m[2] = m[3] = m[4] = 0; }},
        {"an index past the parts", [](auto& m) { m[9] = 3; }},
        {"a total that makes it a whole part", [](auto& m) { m[5] = 0x00, m[6] = 0x0c; }},
        {"a total of nothing", [](auto& m) { m[5] = m[6] = m[7] = m[8] = 0; }},
        {"a total past what a state may hold", [](auto& m) { m[7] = 0x01; }},
    };
    // The last part is the telling one, as its length must follow from total and index: 2,600 less
    // two parts of 1,024 is 552. Writing 0x0c00 as the total makes that 3,072, so a full 1,024
    // would be due and the 552 are refused.
    const std::vector<uint8_t> last = net::EncodeWatchMessage(parts.back());
    for (const auto& c : cases) {
        std::vector<uint8_t> spoilt = last;
        c.spoil(spoilt);
        EXPECT_FALSE(net::DecodeWatchMessage(spoilt.data(), spoilt.size())) << c.what;
    }
    // Sealed, a part with any byte changed does not open.
    Ends e;
    const std::vector<uint8_t> sealed = net::SealWatch(e.hostKeys, 9, parts[0]);
    // Tries every 97th byte rather than each one, which still reaches from the start of the
    // datagram well into the part's bytes.
    for (size_t i = 0; i < sealed.size(); i += 97) {
        std::vector<uint8_t> changed = sealed;
        changed[i] ^= 0x01;
        uint64_t highest = 0;
        EXPECT_FALSE(net::OpenWatch(e.spectatorKeys, changed.data(), changed.size(), &highest))
            << "byte " << i;
    }
    // Unchanged, the same datagram opens with the same keys, so the refusals above are due to the
    // flipped bit.
    uint64_t highest = 0;
    EXPECT_TRUE(net::OpenWatch(e.spectatorKeys, sealed.data(), sealed.size(), &highest));
}

}  // namespace
