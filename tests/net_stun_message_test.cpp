// The relay's messages without a socket: RFC 5769's sample messages read and checked (their
// MESSAGE-INTEGRITY, FINGERPRINT and XOR'd addresses), the long-term sample written again byte
// for byte, and a table of broken datagrams that must all be refused.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/meeting/stun_message.h"

namespace {

using net::stun::Read;

// Reads pairs of lower-case hex digits and passes over anything else. Spaces are therefore
// optional, and the adjoining literals below may meet without one. Upper-case digits would be
// skipped without a word, and so would a last digit without a partner.
std::vector<uint8_t> Hex(const char* text) {
    std::vector<uint8_t> out;
    // The first digit of a pair waiting for its second; -1 means none is waiting, since 0 is a
    // digit of its own.
    int high = -1;
    for (const char* p = text; *p; ++p) {
        int v;
        if (*p >= '0' && *p <= '9') {
            v = *p - '0';
        } else if (*p >= 'a' && *p <= 'f') {
            v = *p - 'a' + 10;
        } else {
            continue;
        }
        if (high < 0) {
            high = v;
        } else {
            // "2" then "1" gives 2 << 4 | 1, which is 0x21.
            out.push_back(uint8_t(high << 4 | v));
            high = -1;
        }
    }
    return out;
}

// RFC 5769, section 2 (the padding of 2.1 to 2.3 is spaces, as the RFC's own bytes have it).
const std::vector<uint8_t> kRequest =
    Hex("00 01 00 58 21 12 a4 42 b7 e7 a7 01 bc 34 d6 86 fa 87 df ae"
        "80 22 00 10 53 54 55 4e 20 74 65 73 74 20 63 6c 69 65 6e 74"
        "00 24 00 04 6e 00 01 ff 80 29 00 08 93 2f f9 b1 51 26 3b 36"
        "00 06 00 09 65 76 74 6a 3a 68 36 76 59 20 20 20"
        "00 08 00 14 9a ea a7 0c bf d8 cb 56 78 1e f2 b5 b2 d3 f2 49 c1 b5 71 a2"
        "80 28 00 04 e5 7a 3b cf");
const std::vector<uint8_t> kResponseV4 =
    Hex("01 01 00 3c 21 12 a4 42 b7 e7 a7 01 bc 34 d6 86 fa 87 df ae"
        "80 22 00 0b 74 65 73 74 20 76 65 63 74 6f 72 20"
        "00 20 00 08 00 01 a1 47 e1 12 a6 43"
        "00 08 00 14 2b 91 f5 99 fd 9e 90 c3 8c 74 89 f9 2a f9 ba 53 f0 6b e7 d7"
        "80 28 00 04 c0 7d 4c 96");
const std::vector<uint8_t> kResponseV6 =
    Hex("01 01 00 48 21 12 a4 42 b7 e7 a7 01 bc 34 d6 86 fa 87 df ae"
        "80 22 00 0b 74 65 73 74 20 76 65 63 74 6f 72 20"
        "00 20 00 14 00 02 a1 47 01 13 a9 fa a5 d3 f1 79 bc 25 f4 b5 be d2 b9 d9"
        "00 08 00 14 a3 82 95 4e 4b e6 7b f1 17 84 c9 7c 82 92 c2 75 bf e3 ed 41"
        "80 28 00 04 c8 fb 0b 4c");
// The message is 116 bytes: a 20-byte header and 96 (0x60) of attributes. The user name starts at
// offset 20 and MESSAGE-INTEGRITY at 92, and the broken copies further down edit bytes by these
// offsets, so another sample here would need new ones there.
const std::vector<uint8_t> kLongTermRequest =
    Hex("00 01 00 60 21 12 a4 42 78 ad 34 33 c6 ad 72 c0 29 da 41 2e"
        "00 06 00 12 e3 83 9e e3 83 88 e3 83 aa e3 83 83 e3 82 af e3 82 b9 00 00"
        "00 15 00 1c 66 2f 2f 34 39 39 6b 39 35 34 64 36 4f 4c 33 34 6f 4c 39 46"
        "53 54 76 79 36 34 73 41"
        "00 14 00 0b 65 78 61 6d 70 6c 65 2e 6f 72 67 00"
        "00 08 00 14 f6 70 24 65 6d d6 4a 3e 02 b8 e0 71 2e 85 c9 a2 8c a8 96 66");
// Given to IntegrityHolds as the key itself, while the long-term sample's key is first derived by
// LongTermKey.
const char* const kShortTermPassword = "VOgYmcXo6WrTqBz/QlBxDz";
// U+30DE U+30C8 U+30EA U+30C3 U+30AF U+30B9 in UTF-8.
const char* const kLongTermUser =
    "\xe3\x83\x9e\xe3\x83\x88\xe3\x83\xaa\xe3\x83\x83\xe3\x82\xaf\xe3\x82\xb9";

// Writes an address the way the expected strings have it, with IPv6 in brackets so that the port's
// colon stands apart. Any family but AF_INET is read as IPv6, so an address must be filled in
// before it comes here.
std::string Text(const net::Address& a) {
    // The IPv6 length is enough for the IPv4 text as well.
    char host[INET6_ADDRSTRLEN] = {};
    uint16_t port = 0;
    if (a.storage.ss_family == AF_INET) {
        const auto& four = reinterpret_cast<const sockaddr_in&>(a.storage);
        inet_ntop(AF_INET, &four.sin_addr, host, sizeof host);
        port = ntohs(four.sin_port);
        return std::string(host) + ":" + std::to_string(port);
    }
    const auto& six = reinterpret_cast<const sockaddr_in6&>(a.storage);
    inet_ntop(AF_INET6, &six.sin6_addr, host, sizeof host);
    return "[" + std::string(host) + "]:" + std::to_string(ntohs(six.sin6_port));
}

net::Address Parse(const char* ip, uint16_t port) {
    net::Address a;
    if (std::strchr(ip, ':')) {
        sockaddr_in6 six{};
        six.sin6_family = AF_INET6;
        six.sin6_port = htons(port);
        inet_pton(AF_INET6, ip, &six.sin6_addr);
        std::memcpy(&a.storage, &six, sizeof six);
        // The size of the structure in use, not of the larger storage it is copied into.
        a.length = sizeof six;
    } else {
        sockaddr_in four{};
        four.sin_family = AF_INET;
        four.sin_port = htons(port);
        inet_pton(AF_INET, ip, &four.sin_addr);
        std::memcpy(&a.storage, &four, sizeof four);
        a.length = sizeof four;
    }
    return a;
}

// The twelve bytes after the type (2), the length (2) and the cookie (4). The message must hold a
// full 20-byte header.
net::stun::TransactionId IdOf(const std::vector<uint8_t>& message) {
    net::stun::TransactionId id;
    std::copy(message.begin() + 8, message.begin() + 20, id.begin());
    return id;
}

TEST(NetStunMessage, Rfc5769SampleRequestWithShortTermCredentials) {
    const auto m = Read(kRequest.data(), kRequest.size());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->method, net::stun::Method::Binding);
    EXPECT_EQ(m->kind, net::stun::Class::Request);
    // Asserted because the next line dereferences the result.
    ASSERT_TRUE(m->Find(net::stun::kSoftware));
    EXPECT_EQ(m->Text(*m->Find(net::stun::kSoftware)), "STUN test client");
    // The name is nine bytes and its padding three spaces, so Text has to stop at the attribute's
    // length rather than at the next word.
    EXPECT_EQ(m->Text(*m->Find(net::stun::kUsername)), "evtj:h6vY");
    // FINGERPRINT follows the integrity here, and the hash was made as if the message ended before
    // it. The check therefore has to use a header length of 80 instead of the 88 that was
    // received.
    EXPECT_TRUE(net::stun::IntegrityHolds(*m, kShortTermPassword));
    // Only the last character differs, which must be enough to fail.
    EXPECT_FALSE(net::stun::IntegrityHolds(*m, "VOkJxbRl1RmTxUk/WvJxBu"));
    // PRIORITY (0x0024) is ICE's, which the game does not speak.
    EXPECT_TRUE(m->unknownRequired);
}

TEST(NetStunMessage, Rfc5769SampleResponsesGiveTheirMappedAddresses) {
    // Pointers, so that the samples are not copied into the table.
    const std::pair<const std::vector<uint8_t>*, const char*> cases[] = {
        {&kResponseV4, "192.0.2.1:32853"},
        {&kResponseV6, "[2001:db8:1234:5678:11:2233:4455:6677]:32853"},
    };
    for (const auto& [bytes, address] : cases) {
        const auto m = Read(bytes->data(), bytes->size());
        ASSERT_TRUE(m) << address;
        EXPECT_EQ(m->kind, net::stun::Class::Success);
        EXPECT_EQ(m->Text(*m->Find(net::stun::kSoftware)), "test vector");
        EXPECT_TRUE(net::stun::IntegrityHolds(*m, kShortTermPassword)) << address;
        // SOFTWARE (0x8022) lies in the upper half of the types, which a reader may ignore, and
        // the others are known to the game, so nothing here counts as required but unknown.
        EXPECT_FALSE(m->unknownRequired);
        // The port is xored with the top half of the cookie: 0xa147 ^ 0x2112 is 0x8055, or 32853.
        // The IPv4 address is xored with the whole cookie, so e1 12 a6 43 becomes c0 00 02 01, or
        // 192.0.2.1. For IPv6 the transaction id supplies the other twelve bytes.
        const auto mapped = net::stun::ReadXorAddress(*m, *m->Find(net::stun::kXorMappedAddress));
        ASSERT_TRUE(mapped) << address;
        EXPECT_EQ(Text(*mapped), address);
    }
}

TEST(NetStunMessage, Rfc5769LongTermSampleReadAndWrittenAgain) {
    const auto m = Read(kLongTermRequest.data(), kLongTermRequest.size());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Text(*m->Find(net::stun::kUsername)), kLongTermUser);
    EXPECT_EQ(m->Text(*m->Find(net::stun::kRealm)), "example.org");
    EXPECT_EQ(m->Text(*m->Find(net::stun::kNonce)), "f//499k954d6OL34oL9FSTvy64sA");
    // The password after SASLprep ("TheM\u00aatr\u2168" becomes "TheMatrIX").
    const std::string key = net::stun::LongTermKey(kLongTermUser, "example.org", "TheMatrIX");
    EXPECT_TRUE(net::stun::IntegrityHolds(*m, key));
    EXPECT_FALSE(net::stun::IntegrityHolds(
        *m, net::stun::LongTermKey(kLongTermUser, "example.org", "TheMatrix")));

    net::stun::Writer w(net::stun::Method::Binding, net::stun::Class::Request,
                        IdOf(kLongTermRequest));
    // The order has to be the sample's own, as whole messages are compared and the integrity
    // covers what was added before it. The match also needs zero bytes as padding, which the
    // sample has after its user name and realm.
    w.Add(net::stun::kUsername, kLongTermUser)
        .Add(net::stun::kNonce, "f//499k954d6OL34oL9FSTvy64sA")
        .Add(net::stun::kRealm, "example.org")
        .AddIntegrity(key);
    EXPECT_EQ(w.Bytes(), kLongTermRequest);
}

TEST(NetStunMessage, XorAddressesWrittenAsRfc5769HasThem) {
    // Both response samples carry the same transaction id, so this one also serves the IPv6 row,
    // whose last twelve bytes depend on it.
    const auto id = IdOf(kResponseV4);
    // An IPv4 address inside IPv6, as the game's dual-stack socket gives it, is written as IPv4.
    const std::pair<net::Address, const char*> cases[] = {
        {Parse("192.0.2.1", 32853), "00 20 00 08 00 01 a1 47 e1 12 a6 43"},
        {Parse("::ffff:192.0.2.1", 32853), "00 20 00 08 00 01 a1 47 e1 12 a6 43"},
        {Parse("2001:db8:1234:5678:11:2233:4455:6677", 32853),
         "00 20 00 14 00 02 a1 47 01 13 a9 fa a5 d3 f1 79 bc 25 f4 b5 be d2 b9 d9"},
    };
    for (const auto& [address, attribute] : cases) {
        net::stun::Writer w(net::stun::Method::Binding, net::stun::Class::Success, id);
        w.AddXorAddress(net::stun::kXorMappedAddress, address);
        const std::vector<uint8_t> bytes = w.Bytes();
        // Past the 20-byte header only the one attribute is left, so its type, length and value
        // are all compared.
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 20, bytes.end()), Hex(attribute))
            << attribute;
    }
}

TEST(NetStunMessage, FingerprintOfWhatTheWriterMakesAndWhatComesAfterIntegrity) {
    net::stun::Writer w(net::stun::Method::Send, net::stun::Class::Indication, IdOf(kResponseV4));
    // The order matters: the integrity covers the data, and the fingerprint covers both and has to
    // be the last attribute.
    w.Add(net::stun::kData, "game datagram").AddIntegrity("key").AddFingerprint();
    std::vector<uint8_t> bytes = w.Bytes();
    const auto m = Read(bytes.data(), bytes.size());
    ASSERT_TRUE(m);
    EXPECT_TRUE(net::stun::IntegrityHolds(*m, "key"));
    EXPECT_EQ(m->method, net::stun::Method::Send);
    EXPECT_EQ(m->kind, net::stun::Class::Indication);
    // Every byte counts for the checksum, and the checksum itself (FINGERPRINT's type, the
    // two bytes after the signature, is left alone: changed, it is another attribute).
    for (size_t i = 0; i < bytes.size(); ++i) {
        // FINGERPRINT takes the last 8 bytes: type, length and a four-byte checksum. The message
        // is 72 bytes long (13 bytes of data are padded to 16), so the type skipped here is at 64
        // and 65.
        if (i == bytes.size() - 8 || i == bytes.size() - 7) continue;
        std::vector<uint8_t> spoilt = bytes;
        spoilt[i] ^= 0x10;
        // Read is given no key, so the refusal comes from the message's form or its checksum, not
        // from the integrity.
        EXPECT_FALSE(Read(spoilt.data(), spoilt.size())) << "byte " << i;
    }
    // What follows MESSAGE-INTEGRITY (but FINGERPRINT) is not read: it was not signed.
    net::stun::Writer late(net::stun::Method::Binding, net::stun::Class::Success,
                           IdOf(kResponseV4));
    // The Writer lets an attribute follow the integrity, which is how this message can be made at
    // all. Read must accept the message and yet not offer the address, or a forged one could be
    // added to a signed answer.
    late.AddIntegrity("key").AddXorAddress(net::stun::kXorMappedAddress, Parse("192.0.2.1", 1));
    bytes = late.Bytes();
    const auto lateRead = Read(bytes.data(), bytes.size());
    ASSERT_TRUE(lateRead);
    EXPECT_FALSE(lateRead->Find(net::stun::kXorMappedAddress));
}

// Broken copies of the long-term sample (which has no FINGERPRINT, so only the bounds catch
// them) and of written messages.
TEST(NetStunMessage, BrokenDatagramsAreRefused) {
    const std::vector<uint8_t>& good = kLongTermRequest;
    // The untouched sample has to be accepted first; otherwise the refusals below would prove
    // nothing about the single change each copy makes.
    ASSERT_TRUE(Read(good.data(), good.size()));
    // Each change works on its own copy, so the cases do not add up.
    auto edit = [&](auto change) {
        std::vector<uint8_t> bytes = good;
        change(bytes);
        return bytes;
    };
    // For faults the sample cannot show: the Writer supplies a proper header around whatever
    // attributes `build` adds.
    auto written = [](auto build) {
        net::stun::Writer w(net::stun::Method::Allocate, net::stun::Class::Success,
                            IdOf(kResponseV4));
        build(w);
        return w.Bytes();
    };
    const std::vector<uint8_t> tooMany = written([](net::stun::Writer& w) {
        for (int i = 0; i < 33; ++i) w.Add(net::stun::kSoftware, "x");
    });
    // In the sample copies, byte 3 is the low byte of the message length, bytes 22 and 23 are the
    // user name's length, and bytes 94 and 95 are the integrity's.
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"shorter than a header", std::vector<uint8_t>(good.begin(), good.begin() + 19)},
        {"a header whose length claims more",
         std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"cut inside the last attribute", std::vector<uint8_t>(good.begin(), good.end() - 4)},
        {"length one word short", edit([](auto& b) { b[3] = 0x5c; })},
        {"length not a whole word", edit([](auto& b) {
             // 0x61 is 97, and the byte added below makes the size agree with it. What is left to
             // refuse is a length that is not a multiple of four.
             b[3] = 0x61;
             b.push_back(0);
         })},
        {"top bits set (channel data)", edit([](auto& b) { b[0] |= 0x40; })},
        {"another cookie", edit([](auto& b) { b[5] ^= 0x01; })},
        {"an attribute longer than the message", edit([](auto& b) { b[23] = 0x7f; })},
        {"an attribute length of 65535", edit([](auto& b) { b[22] = b[23] = 0xff; })},
        {"integrity of 24 bytes", edit([](auto& b) {
             // The length grows from 96 to 100 for the four bytes added, and the integrity's own
             // length from 20 to 24 (0x18). The bounds all agree, so only the integrity's fixed
             // size can refuse it.
             b[3] = 0x64;
             b[94] = 0x00;
             b[95] = 0x18;
             b.insert(b.end(), 4, 0);
         })},
        {"an attribute header cut short", edit([](auto& b) {
             // The four added bytes are counted in the length, but they announce a value of 8
             // bytes that is not there. They come after the integrity, so the bounds are checked
             // there too, though such attributes are not offered.
             b[3] = 0x64;
             b.insert(b.end(), {0x80, 0x22, 0x00, 0x08});
         })},
        {"integrity of 16 bytes", written([](net::stun::Writer& w) {
             // An HMAC-SHA1 is 20 bytes.
             const uint8_t sixteen[16] = {};
             w.Add(net::stun::kMessageIntegrity, sixteen, 16);
         })},
        {"a fingerprint not last", written([](net::stun::Writer& w) {
             w.AddFingerprint().Add(net::stun::kSoftware, "after");
         })},
        {"a fingerprint of 8 bytes", written([](net::stun::Writer& w) {
             // A fingerprint is a 32-bit checksum, so its value has to be 4 bytes.
             const uint8_t eight[8] = {};
             w.Add(net::stun::kFingerprint, eight, 8);
         })},
        {"33 attributes", tooMany},
    };
    for (const auto& [what, bytes] : cases) {
        EXPECT_FALSE(Read(bytes.data(), bytes.size())) << what;
    }
    // 32 attributes are still a message.
    const std::vector<uint8_t> enough = written([](net::stun::Writer& w) {
        for (int i = 0; i < 32; ++i) w.Add(net::stun::kSoftware, "x");
    });
    EXPECT_TRUE(Read(enough.data(), enough.size()));
}

// The messages themselves are well formed and Read accepts them. A bad value shows only when it is
// asked for, and then gives an empty result rather than a wrong address or code.
TEST(NetStunMessage, BrokenAttributeValuesReadAsNothing) {
    const auto id = IdOf(kResponseV4);
    struct Case {
        const char* what;
        std::vector<uint8_t> value;
    };
    const Case addresses[] = {
        {"family 3", Hex("00 03 a1 47 e1 12 a6 43")},
        {"IPv6 family in eight bytes", Hex("00 02 a1 47 e1 12 a6 43")},
        {"IPv4 family in twenty bytes",
         Hex("00 01 a1 47 01 13 a9 fa a5 d3 f1 79 bc 25 f4 b5 be d2 b9 d9")},
        {"four bytes", Hex("00 01 a1 47")},
        {"nothing", {}},
    };
    for (const Case& c : addresses) {
        net::stun::Writer w(net::stun::Method::Allocate, net::stun::Class::Success, id);
        w.Add(net::stun::kXorRelayedAddress, c.value.data(), c.value.size());
        const auto bytes = w.Bytes();
        const auto m = Read(bytes.data(), bytes.size());
        ASSERT_TRUE(m) << c.what;
        EXPECT_FALSE(net::stun::ReadXorAddress(*m, *m->Find(net::stun::kXorRelayedAddress)))
            << c.what;
    }
    // The third byte is the hundreds and the fourth the rest: 04 01 is 401, and 04 26 is 400 + 38,
    // or 438, with a reason text after it. Hundreds of 2 and 7 are outside 3 to 6, 0x64 is 100 and
    // so past 99, and three bytes are too few.
    const std::pair<std::vector<uint8_t>, std::optional<int>> codes[] = {
        {Hex("00 00 04 01"), 401}, {Hex("00 00 04 26 53 74 61 6c 65"), 438},
        {Hex("00 00 02 00"), {}},  {Hex("00 00 07 00"), {}},
        {Hex("00 00 04 64"), {}},  {Hex("00 00 04"), {}},
    };
    for (const auto& [value, code] : codes) {
        net::stun::Writer w(net::stun::Method::Allocate, net::stun::Class::Error, id);
        w.Add(net::stun::kErrorCode, value.data(), value.size());
        const auto bytes = w.Bytes();
        const auto m = Read(bytes.data(), bytes.size());
        ASSERT_TRUE(m);
        // Compared as optionals, so an empty `code` demands that nothing was read.
        EXPECT_EQ(net::stun::ReadErrorCode(*m, *m->Find(net::stun::kErrorCode)), code);
    }
}

}  // namespace
