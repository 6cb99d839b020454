/*
 * Turns packets into bytes for the wire and back, and refuses bytes that do not form a valid
 * packet. Encode picks the kind from the packet's type and lets the matching Write put the fields
 * after a four-byte header. Decode checks the header, has Read take the same fields in the same
 * order and test their ranges, then requires that the bytes came out exactly even. Each Write and
 * its case in Read must therefore change together. InWindow is a separate test, on a decoded
 * packet, of whether its frame numbers are near the caller's own.
 */
#include "net/protocol.h"

#include <type_traits>

namespace net {
namespace {

// Every packet opens with these four bytes: "SD", the protocol version and the kind.
constexpr uint8_t kMagic0 = 'S';
constexpr uint8_t kMagic1 = 'D';
constexpr size_t kHeader = 4;

// These numbers travel in the fourth header byte, so renumbering one changes the wire format.
// Refuse matters most: Decode accepts it from other protocol versions, which must agree on its
// number.
enum class Kind : uint8_t {
    Hello = 1,
    Welcome = 2,
    Refuse = 3,
    Inputs = 4,
    StateHash = 5,
    StateDump = 6,
    Bye = 7,
    Watching = 8,
};

class Writer {
  public:
    explicit Writer(Kind kind) { bytes_ = {kMagic0, kMagic1, kProtocolVersion, uint8_t(kind)}; }
    void U8(uint8_t v) { bytes_.push_back(v); }
    // Low byte first, whatever the machine's own order: 0x1234 goes out as 34 12. The wider
    // writers build on this one and keep the same order.
    void U16(uint16_t v) {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v) {
        U16(uint16_t(v));
        U16(uint16_t(v >> 16));
    }
    void U64(uint64_t v) {
        U32(uint32_t(v));
        U32(uint32_t(v >> 32));
    }
    // Writes no length of its own; the caller puts it in front, as the reader needs it to know
    // where the data ends.
    void Bytes(const std::vector<uint8_t>& data) {
        bytes_.insert(bytes_.end(), data.begin(), data.end());
    }
    // Moves the buffer out, so the writer is finished after this call.
    std::vector<uint8_t> Take() { return std::move(bytes_); }

  private:
    std::vector<uint8_t> bytes_;
};

// Reads little-endian fields; any read past the end marks the packet bad.
class Reader {
  public:
    // Needs at least kHeader bytes, which Decode checks first. From then on at_ never passes
    // size_, and the subtraction in Bytes relies on that.
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size), at_(kHeader) {}
    uint8_t U8() {
        if (at_ + 1 > size_) return Fail();
        return data_[at_++];
    }
    // The low half is read in a statement of its own because C++ does not fix the order in which
    // the operands of | are evaluated.
    uint16_t U16() {
        const uint16_t low = U8();
        return uint16_t(low | (uint16_t(U8()) << 8));
    }
    uint32_t U32() {
        const uint32_t low = U16();
        return low | (uint32_t(U16()) << 16);
    }
    uint64_t U64() {
        const uint64_t low = U32();
        return low | (uint64_t(U32()) << 32);
    }
    bool Bytes(size_t count, std::vector<uint8_t>& out) {
        // Compared with what is left before anything is copied, so a length that claims too much
        // allocates nothing.
        if (count > size_ - at_) {
            Fail();
            return false;
        }
        out.assign(data_ + at_, data_ + at_ + count);
        at_ += count;
        return true;
    }
    // All read, nothing left over.
    bool Complete() const { return ok_ && at_ == size_; }
    bool Ok() const { return ok_; }

  private:
    // Jumping to the end makes every later read of a field fail too and give 0. Read can thus take
    // its fields without testing each one, and Complete still reports the failure at the end.
    uint8_t Fail() {
        ok_ = false;
        at_ = size_;
        return 0;
    }
    const uint8_t* data_;
    size_t size_;
    size_t at_;
    bool ok_ = true;
};

// One flag byte, then eight more when a battle is chosen: four single bytes and two 16-bit hp
// values.
void WriteBattle(Writer& w, const std::optional<ChosenBattle>& battle) {
    w.U8(battle ? 1 : 0);
    if (!battle) return;
    w.U8(battle->field);
    w.U8(battle->difficulty);
    w.U8(battle->character[0]);
    w.U8(battle->character[1]);
    w.U16(uint16_t(battle->hp[0]));
    w.U16(uint16_t(battle->hp[1]));
}

// False means a value out of range, with the reason in error. A packet that ends before the flag
// reads as "no battle" and returns true here; Decode's length check then turns it down.
bool ReadBattle(Reader& r, std::optional<ChosenBattle>& battle, std::string& error) {
    const uint8_t present = r.U8();
    if (present > 1) return error = "bad battle flag", false;
    if (!present) return true;
    ChosenBattle b;
    b.field = r.U8();
    b.difficulty = r.U8();
    b.character[0] = r.U8();
    b.character[1] = r.U8();
    // The cast brings the sign back: 0xFFFF becomes -1, which the range check below refuses.
    b.hp[0] = int16_t(r.U16());
    b.hp[1] = int16_t(r.U16());
    if (b.field > 10 || b.difficulty > 3 || b.character[0] < 1 || b.character[0] > 5 ||
        b.character[1] < 1 || b.character[1] > 6 || b.hp[0] < 0 || b.hp[1] < 0) {
        return error = "battle out of range", false;
    }
    battle = b;
    return true;
}

// Checked when a Hello or Welcome is read, not when it is written: a larger delay would be sent
// and then refused by the receiver.
constexpr uint8_t kMaxDelay = 10;

void Write(Writer& w, const Hello& p) {
    w.U64(p.build);
    w.U64(p.assets);
    w.U64(p.maths);
    w.U8(p.inputDelay);
    w.U8(p.computerLevel);
    WriteBattle(w, p.battle);
}
void Write(Writer& w, const Welcome& p) {
    w.U64(p.seed);
    w.U8(p.noTimeLimit);
    w.U8(p.inputDelay);
    w.U8(p.computerLevel);
}
void Write(Writer& w, const Refuse& p) {
    w.U8(uint8_t(p.reason));
}
void Write(Writer& w, const Inputs& p) {
    w.U32(p.senderFrame);
    w.U32(p.ackFrame);
    w.U32(p.first);
    w.U16(p.sentAt);
    w.U16(p.echo);
    w.U16(p.echoHeld);
    w.U16(uint16_t(p.advantage));
    // The count is a single byte, and Read takes only 1 to kMaxInputsPerPacket. With the header, a
    // packet of three inputs is 4 + 21 + 6 = 31 bytes.
    w.U8(uint8_t(p.bits.size()));
    for (InputBits bits : p.bits) w.U16(bits);
}
void Write(Writer& w, const StateHashNote& p) {
    w.U32(p.frame);
    w.U32(p.hash);
}
void Write(Writer& w, const StateDump& p) {
    w.U32(p.frame);
    w.U32(uint32_t(p.bytes.size()));
    w.Bytes(p.bytes);
}
void Write(Writer& w, const Bye& p) {
    w.U8(uint8_t(p.reason));
}
void Write(Writer& w, const Watching& p) {
    w.U8(p.count);
}

// Chosen at compile time from the packet's type. Bye is what remains when no line matches, so a
// new packet type needs its own line here or it would go out marked as a Bye.
template <typename T>
constexpr Kind KindOf() {
    if constexpr (std::is_same_v<T, Hello>) return Kind::Hello;
    if constexpr (std::is_same_v<T, Welcome>) return Kind::Welcome;
    if constexpr (std::is_same_v<T, Refuse>) return Kind::Refuse;
    if constexpr (std::is_same_v<T, Inputs>) return Kind::Inputs;
    if constexpr (std::is_same_v<T, StateHashNote>) return Kind::StateHash;
    if constexpr (std::is_same_v<T, StateDump>) return Kind::StateDump;
    if constexpr (std::is_same_v<T, Watching>) return Kind::Watching;
    return Kind::Bye;
}

// Returns nullopt for a value out of range. A packet cut short may still come back filled with
// zeros, so the result counts only once Decode has seen Complete.
std::optional<Packet> Read(Kind kind, uint8_t version, Reader& r, std::string& error) {
    switch (kind) {
        case Kind::Hello: {
            Hello p;
            p.build = r.U64();
            p.assets = r.U64();
            p.maths = r.U64();
            p.inputDelay = r.U8();
            p.computerLevel = r.U8();
            if (!ReadBattle(r, p.battle, error)) return std::nullopt;
            if (p.inputDelay > kMaxDelay || p.computerLevel > 3) {
                error = "delay or level out of range";
                return std::nullopt;
            }
            return p;
        }
        case Kind::Welcome: {
            Welcome p;
            p.seed = r.U64();
            p.noTimeLimit = r.U8();
            p.inputDelay = r.U8();
            p.computerLevel = r.U8();
            if (p.noTimeLimit > 1 || p.inputDelay > kMaxDelay || p.computerLevel > 3) {
                error = "settings, delay or level out of range";
                return std::nullopt;
            }
            return p;
        }
        case Kind::Refuse: {
            Refuse p;
            const uint8_t reason = r.U8();
            // A refusal from the first version carries that version again: read and dropped.
            if (version == 1) r.U8();
            // The check takes Version and Maths as the first and last reasons; one added after
            // Maths is refused until this bound moves.
            if (reason < uint8_t(RefuseReason::Version) || reason > uint8_t(RefuseReason::Maths)) {
                error = "unknown refusal";
                return std::nullopt;
            }
            p.reason = RefuseReason(reason);
            return p;
        }
        case Kind::Inputs: {
            Inputs p;
            p.senderFrame = r.U32();
            p.ackFrame = r.U32();
            p.first = r.U32();
            p.sentAt = r.U16();
            p.echo = r.U16();
            p.echoHeld = r.U16();
            p.advantage = int16_t(r.U16());
            const uint8_t count = r.U8();
            if (count == 0 || count > kMaxInputsPerPacket) {
                error = "input count out of range";
                return std::nullopt;
            }
            // Stops at the first failed read, so a short packet does not fill the list with zeros
            // up to its claimed count.
            for (int i = 0; i < count && r.Ok(); ++i) {
                const InputBits bits = r.U16();
                if (bits & ~kAllInputBits) {
                    error = "unknown input bits";
                    return std::nullopt;
                }
                p.bits.push_back(bits);
            }
            // Frames count from 1, and the last must not run past the counter.
            if (p.first == 0 || p.first > UINT32_MAX - count || p.senderFrame == 0) {
                // With a count of 3, first may be at most 4294967292, so that first + 3 still fits
                // in 32 bits.
                error = "frame numbers out of range";
                return std::nullopt;
            }
            return p;
        }
        case Kind::StateHash: {
            StateHashNote p;
            p.frame = r.U32();
            p.hash = r.U32();
            if (p.frame == 0) {
                error = "frame out of range";
                return std::nullopt;
            }
            return p;
        }
        case Kind::StateDump: {
            StateDump p;
            p.frame = r.U32();
            const uint32_t length = r.U32();
            if (length > kMaxStateBytes || p.frame == 0) {
                error = "state length or frame out of range";
                return std::nullopt;
            }
            // Leaves error empty, so Decode reports its general "bad fields".
            if (!r.Bytes(length, p.bytes)) return std::nullopt;
            return p;
        }
        case Kind::Bye: {
            Bye p;
            const uint8_t reason = r.U8();
            if (reason < uint8_t(ByeReason::Left) || reason > uint8_t(ByeReason::Broken)) {
                error = "unknown goodbye";
                return std::nullopt;
            }
            p.reason = ByeReason(reason);
            return p;
        }
        case Kind::Watching: {
            Watching p;
            p.count = r.U8();
            if (p.count > kMaxSpectators) {
                error = "more watching than a host takes";
                return std::nullopt;
            }
            return p;
        }
    }
    // Reached when the kind byte matches none of the cases, such as 0 or 9.
    error = "unknown kind";
    return std::nullopt;
}

}  // namespace

std::vector<uint8_t> Encode(const Packet& packet) {
    return std::visit(
        [](const auto& p) {
            Writer w(KindOf<std::decay_t<decltype(p)>>());
            Write(w, p);
            return w.Take();
        },
        packet);
}

// On failure the reason goes to error, which may be null; on success error is left untouched.
// Read's own reason takes precedence over the general one.
std::optional<Packet> Decode(const uint8_t* data, size_t size, std::string* error) {
    std::string why;
    auto fail = [&](const char* reason) -> std::optional<Packet> {
        if (error) *error = why.empty() ? reason : why;
        return std::nullopt;
    };
    if (!data || size < kHeader) return fail("too short");
    if (data[0] != kMagic0 || data[1] != kMagic1) return fail("not a Skyduel packet");
    const Kind kind = Kind(data[3]);
    // A refusal may come from another version: it says which.
    if (data[2] != kProtocolVersion && kind != Kind::Refuse) return fail("another version");
    Reader r(data, size);
    std::optional<Packet> packet = Read(kind, data[2], r, why);
    if (!packet) return fail("bad fields");
    if (!r.Complete()) {
        why.clear();
        return fail("wrong length");
    }
    return packet;
}

// True when every frame number in the packet lies within kFrameWindow of settled, on either side.
// Packets without frame numbers pass.
bool InWindow(const Packet& packet, uint32_t settled) {
    const auto near = [settled](uint64_t frame) {
        // The sums are made in 64 bits, so they do not wrap near the top of the 32-bit range.
        // Adding the window to frame, instead of taking it from settled, avoids going below zero
        // early in a game.
        return frame <= uint64_t(settled) + kFrameWindow &&
               frame + kFrameWindow >= uint64_t(settled);
    };
    if (const Inputs* p = std::get_if<Inputs>(&packet)) {
        // The last input's frame is tested as well as the first: first 10 with three inputs ends
        // at 12. Decode lets no empty list through, so the - 1 stays within the packet's range.
        return near(p->first) && near(uint64_t(p->first) + p->bits.size() - 1) &&
               near(p->senderFrame) && near(p->ackFrame);
    }
    if (const StateHashNote* p = std::get_if<StateHashNote>(&packet)) return near(p->frame);
    if (const StateDump* p = std::get_if<StateDump>(&packet)) return near(p->frame);
    return true;
}

}  // namespace net
