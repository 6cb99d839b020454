// Writes the starting inputs of the loader fuzz targets, one folder per target: small pictures
// in every PNG colour type the decoder converts, short WAV and Ogg Vorbis sounds, settings
// lines, story text and simulator scenarios.
#include <arpa/inet.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio_files.h"
#include "lobby/lobby_message.h"
#include "lobby/room_codes.h"
#include "net/datagram.h"
#include "net/meeting/lan_discovery.h"
#include "net/meeting/stun_message.h"
#include "net/protocol.h"
#include "net/watch_protocol.h"

namespace {

namespace fs = std::filesystem;

// Returns the stream's state after the insertion. A folder that does not exist makes the open
// fail, so the caller gets false rather than an exception. Binary mode keeps carriage returns,
// zero bytes and picture data as they are, and the string's own length sets how much is written.
bool WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return bool(out);
}

// --- pictures ----------------------------------------------------------------------------

struct PngShape {
    // The file name within the png folder, extension included.
    const char* name;
    int width, height;
    // bitDepth counts the bits of one channel, not of a pixel: gray-alpha16 has two channels of 16
    // bits, 32 bits a pixel.
    int colorType, bitDepth;
    bool interlaced;
    bool transparency;  // a tRNS chunk
};

// The sizes are small but not all even: 17 pixels at 1 bit end one bit into a third byte, and 9 by
// 9 does not divide evenly into the 8 by 8 blocks of Adam7 interlacing.
const PngShape kPngShapes[] = {
    {"rgba8.png", 5, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
    {"rgb8-interlaced.png", 9, 9, PNG_COLOR_TYPE_RGB, 8, true, false},
    {"palette4-trns.png", 6, 4, PNG_COLOR_TYPE_PALETTE, 4, false, true},
    {"gray1.png", 17, 2, PNG_COLOR_TYPE_GRAY, 1, false, false},
    {"gray-alpha16.png", 3, 3, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
    {"rgb16-trns.png", 4, 2, PNG_COLOR_TYPE_RGB, 16, false, true},
};

// libpng hands over the file in many pieces, so each is appended. The pointer it gives back is the
// string passed to png_set_write_fn, which has to outlive the writing.
void AppendToString(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// Needed although a string has nothing to flush: given a null flush function, libpng falls back on
// its own, which would treat the string pointer as a FILE.
void FlushNothing(png_structp) {}

// Samples stored for each pixel. Grey and palette pictures both take the default: a palette pixel
// is one index, whatever the colour behind it.
int Channels(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_RGB:
            return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return 4;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        default:
            return 1;
    }
}

// Pixels with a pattern that includes the game's transparent colour at 8 bits.
std::vector<png_byte> PatternRows(const PngShape& shape) {
    // Rounds the bits of a row up to whole bytes, as PNG starts each row on a byte. For gray1, 17
    // * 1 * 1 + 7 = 24, so 3 bytes; for gray-alpha16, 3 * 2 * 16 + 7 = 103, so 12.
    const size_t rowBytes =
        (size_t(shape.width) * Channels(shape.colorType) * shape.bitDepth + 7) / 8;
    std::vector<png_byte> pixels(rowBytes * size_t(shape.height));
    const png_byte transparentColour[3] = {250, 150, 50};
    // The cast wraps at 256: byte 6 is 233 and byte 7 is 270 - 256 = 14. The pattern is fixed, so
    // each run gives the same pixels.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = png_byte(i * 37 + 11);
    // Only the first pixel is set, and only its colour: its alpha keeps the pattern's value, 3 *
    // 37 + 11 = 122.
    if (shape.bitDepth == 8 && shape.colorType == PNG_COLOR_TYPE_RGB_ALPHA) {
        for (int c = 0; c < 3; ++c) pixels[c] = transparentColour[c];
    }
    return pixels;
}

// Builds the whole file in memory through libpng, then writes it out in one go, so a picture that
// libpng refuses leaves no half-written seed behind.
bool WritePngSeed(const fs::path& folder, const PngShape& shape) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // A null png gives a null info, so the one test below covers both.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) return false;
    std::string bytes;
    std::vector<png_byte> pixels = PatternRows(shape);
    const size_t rowBytes = pixels.size() / size_t(shape.height);
    std::vector<png_bytep> rows;
    // The row pointers point into pixels, which must not grow or go away before png_write_png has
    // run.
    for (int y = 0; y < shape.height; ++y) rows.push_back(pixels.data() + size_t(y) * rowBytes);
    // libpng reports an error by jumping back here with a non-zero value. The string and the
    // vectors are made before this point, and nothing that needs a destructor is made between here
    // and the last libpng call, so the jump skips no clean-up.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &bytes, AppendToString, FlushNothing);
    png_set_IHDR(png, info, png_uint_32(shape.width), png_uint_32(shape.height), shape.bitDepth,
                 shape.colorType, shape.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    png_byte alphas[16];
    // Sixteen entries are all that a 4-bit index can name, so any pattern byte gives two valid
    // indices. The alphas fall in steps of 17 from 255 to 0, from opaque to fully transparent.
    for (int i = 0; i < 16; ++i) {
        palette[i] = png_color{png_byte(i * 16), png_byte(250 - i), png_byte(i * 3)};
        alphas[i] = png_byte(255 - i * 17);
    }
    // The game's transparent colour, in an entry whose own alpha is 255 - 17 = 238: the colour and
    // the tRNS table say different things about it.
    palette[1] = png_color{250, 150, 50};
    if (shape.colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 16);
    png_color_16 transparent{};
    transparent.red = 250;
    transparent.green = 150;
    transparent.blue = 50;
    // tRNS has two forms. A palette picture carries one alpha for each entry; an RGB one carries a
    // single colour and no alphas, hence the count of 0. In the 16-bit picture that colour is
    // compared with 16-bit samples, so red 250 means 0x00FA, not full-scale red.
    if (shape.transparency) {
        png_set_tRNS(png, info, alphas, shape.colorType == PNG_COLOR_TYPE_PALETTE ? 16 : 0,
                     &transparent);
    }
    // Adds a text chunk, so the fuzzer also has a chunk that holds no picture data to change.
    // libpng copies the key and the text, so the casts lead to no write into the literals.
    png_text comment{};
    comment.compression = PNG_TEXT_COMPRESSION_NONE;
    comment.key = const_cast<char*>("Comment");
    comment.text = const_cast<char*>("a seed picture");
    png_set_text(png, info, &comment, 1);
    // libpng keeps this pointer and does not copy the rows; they are read in png_write_png. It
    // takes full rows for the interlaced picture too and splits them into passes itself.
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return WriteBytes(folder / shape.name, bytes);
}

// --- sounds and music --------------------------------------------------------------------

std::vector<float> Tone(size_t count, int channels) {
    // count is in frames, so a stereo tone holds twice as many floats.
    std::vector<float> samples(count * size_t(channels));
    for (size_t i = 0; i < samples.size(); ++i) {
        // The whole-number division gives the channels of one frame the same value: in stereo,
        // samples 0 and 1 belong to frame 0, samples 2 and 3 to frame 1. The peak is half of full
        // scale.
        samples[i] = 0.5f * float(std::sin(double(i / size_t(channels)) * 0.07));
    }
    return samples;
}

// Appends the low bytes of value, lowest first, as RIFF files store numbers: 22050 is 0x5622, so
// four bytes give 22 56 00 00. Bits above the given number of bytes are dropped.
void Put(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
}

// An 8-bit stereo WAV at 22050 Hz with an extra chunk before the samples: another layout than
// the game's own 16-bit mono files, for the fuzzer to start from.
std::string EightBitStereoWav() {
    std::string data;
    // 8-bit WAV samples are unsigned with silence at 128, so these run from 68 to 188. The 64
    // bytes alternate left and right, which makes 32 frames.
    for (int i = 0; i < 64; ++i) data += char(128 + int(60 * std::sin(i * 0.3)));
    std::string list = "INFOISFT";
    Put(list, 6, 4);
    // The length is given because the text ends in zero bytes, where a plain literal would stop at
    // four characters. It must match the 6 written before it; being even, it needs no padding
    // byte.
    list += std::string("seed\0\0", 6);
    std::string wav = "RIFF";
    // The RIFF size counts what follows it: 4 for WAVE, 8 + 16 for fmt, 8 + 18 for LIST and 8 + 64
    // for data, 126 in all. A chunk added below has to be added here as well.
    Put(wav, uint32_t(4 + 8 + 16 + 8 + list.size() + 8 + data.size()), 4);
    wav += "WAVEfmt ";
    Put(wav, 16, 4);
    Put(wav, 1, 2);      // PCM
    Put(wav, 2, 2);      // stereo
    Put(wav, 22050, 4);  // samples a second
    // Follows from the other fields: 22050 frames of 2 bytes each.
    Put(wav, 44100, 4);  // bytes a second
    Put(wav, 2, 2);      // bytes a frame
    Put(wav, 8, 2);      // bits a sample
    wav += "LIST";
    Put(wav, uint32_t(list.size()), 4);
    wav += list;
    wav += "data";
    Put(wav, uint32_t(data.size()), 4);
    return wav + data;
}

bool WriteSoundSeeds(const fs::path& sound, const fs::path& music) {
    bool ok = WriteWav((sound / "mono16.wav").string(), Tone(120, 1));
    // The call stands before ok, here and in the other writers, so that one failed file does not
    // stop the rest from being written while the failure is still remembered.
    ok = WriteBytes(sound / "stereo8.wav", EightBitStereoWav()) && ok;
    // Music is Ogg Vorbis; a twentieth of a second keeps the seed a few kilobytes.
    ok = WriteOggVorbis((music / "short.ogg").string(), Tone(2205, 2), 0.0f) && ok;
    return ok;
}

// --- text files --------------------------------------------------------------------------

bool WriteTextSeeds(const fs::path& folder, const std::vector<std::string>& texts) {
    bool ok = true;
    for (size_t i = 0; i < texts.size(); ++i) {
        // The index in the list names the file, so reordering a list renames its seeds.
        ok = WriteBytes(folder / ("seed-" + std::to_string(i) + ".txt"), texts[i]) && ok;
    }
    return ok;
}

// Besides the plain form, these hold a carriage return, spaces with a plus sign, a wrong
// separator, and the largest and smallest 32-bit integers.
const std::vector<std::string> kSettingsSeeds = {
    "0,0\nThe rest of the guide.\n", "1,1\r\n", " +5, 1", "0;1", "2147483647,-2147483648\n",
};

// The options' settings.ini: a whole file as the game writes it, a swap of two keys, and a
// damaged one.
const std::vector<std::string> kSettingsIniSeeds = {
    "[sound]\nmusic = 80\neffects = 100\n\n[display]\nfull_screen = on\ninteger_scale = off\n"
    "\n[battle]\ntime_limit = off\n\n[keyboard 1]\nup = Up, Keypad8\ndown = Down, Keypad2\n"
    "left = Left, Keypad4\nright = Right, Keypad6\njump = Z\nboost = X\nspecial = C\n"
    "fourth = LShift\n\n[keyboard 2]\nup = I\ndown = K\nleft = J\nright = L\njump = F\n"
    "boost = G\nspecial = H\nfourth = T\n\n[joypad 1]\njump = A\nboost = B\nspecial = X\n"
    "fourth = Y\n\n[joypad 2]\njump = RB\nboost = none\n",
    "[keyboard 1]\r\njump = F\r\n[keyboard 2]\r\njump = Z # swapped\r\nup = Up\n",
    "music = 5\n[sound\n[Sound]\nmusic = 101\neffects = -1\nmusic = 7\n[joypad 2]\nup = A\n"
    "jump = Start\nspecial = Y\n[x]\nq = 1\n",
};

// The lengths lie around 600: the second text reaches it in one line, while the third gets there
// with 300 + 300 and then adds 1 more. Its last line ends in a plus sign with no control after it.
const std::vector<std::string> kRecordingSeeds = {
    "# A recording of the training dummy's controls\n\n[recording]\nhold = none 30\n"
    "hold = right+jump 12\nhold = special 1\nhold = left 80\n",
    "[recording]\r\nhold = up+down+right+left+fourth+jump+boost+special 600\r\n",
    "[recording]\nhold = right 300\nhold = left 300\nhold = up 1\nhold = right+ 2\n",
};

// The first text begins with a UTF-8 byte order mark and has the entries fuzz_scenario_text asks
// for, 8.1 and title. The second has an empty section name, text after a closing bracket and a
// number without text.
const std::vector<std::string> kScenarioTextSeeds = {
    "\xEF\xBB\xBF# the story\n[toshiro]\n8.1 Hey, wake up!\n8.1' Hey\n8.1'' Hey, wake\n"
    "[credits]\ntitle\tSkyduel \xE6\x9C\x80\n",
    "[boss]\r\n0.1 \xE2\x80\xA6\r\n[]\n[a]b\n9 \n",
};

// Battle and story stand in separate texts because fuzz_sim_scenario checks that no scenario read
// holds both.
const std::vector<std::string> kSimScenarioSeeds = {
    "seed 42\nrandom 7 0 100 33\nsettings 0,0\njoypads 1\nframes 4000\nkey 12-14 Down\n"
    "pad 1 30-40 6,7\ntrace screens\nscreenshot 250 shot.png\n",
    "battle field=3 difficulty=2 p0=1 p1=4 cpu=1 hp0=50   # one battle\ntrace battle\n",
    "story char=1 difficulty=2 step=100 hp1=5\nkey 1-40000 LShift\r\nframes 40000\n",
};

// A source that cannot be opened gives false and leaves the target untouched. An empty one is no
// failure: it gives an empty file.
bool CopyFile(const std::string& from, const fs::path& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    return WriteBytes(to, text.str());
}

}  // namespace

// One packet of each kind, as online play sends them.
// The link's datagrams: an opening, an answer, busy, and sealed ones under the all-zero keys
// the fuzz target opens them with (a keep-alive, an input, a first one naming its key).
bool WriteDatagramSeeds(const fs::path& folder) {
    const net::SessionKeys zero{};
    // A fixed pattern rather than a generated key, so no key pair is needed to make the seeds.
    net::PublicKey key{};
    key.fill(7);
    const std::vector<uint8_t> input = net::Encode(net::Inputs{3, 1, 3, 0, 0, 0, 0, {0, 1}});
    // The encoded packet follows these five bytes directly. The keep-alive below is the same
    // five-byte head with kind 0 and nothing after it.
    std::vector<uint8_t> unreliable = {1, 0, 0, 0, 0};  // kind, then the acknowledgement
    for (uint8_t byte : input) unreliable.push_back(byte);
    const std::vector<std::vector<uint8_t>> datagrams = {
        net::ConnectDatagram(key),
        net::AcceptDatagram(key, key),
        net::BusyDatagram(),
        net::Seal(zero, 1, {0, 0, 0, 0, 0}),
        net::Seal(zero, 70, unreliable),
        net::SealFirst(zero, key, 2, {2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'S', 'D'}),
    };
    bool ok = true;
    for (size_t i = 0; i < datagrams.size(); ++i) {
        ok = WriteBytes(folder / ("seed-" + std::to_string(i)),
                        std::string(datagrams[i].begin(), datagrams[i].end())) &&
             ok;
    }
    return ok;
}

bool WritePacketSeeds(const fs::path& folder) {
    net::Hello hello;
    // All eight bytes differ, so their order can be seen in the seed.
    hello.build = 0x0123456789abcdefull;
    hello.assets = 42;
    hello.maths = 7;
    hello.battle = net::ChosenBattle{3, 2, {1, 4}, {50, 0}};
    net::Welcome welcome;
    welcome.seed = 99;
    // The kind that fuzz_packet compares only from its fourth byte on.
    net::Refuse refuse;
    refuse.reason = net::RefuseReason::Assets;
    net::Inputs inputs;
    inputs.senderFrame = 300;
    inputs.ackFrame = 290;
    inputs.first = 280;
    inputs.sentAt = 1234;
    inputs.echo = 1200;
    inputs.echoHeld = 7;
    // The last two values do not fit in one byte: 0x100 sets only the ninth bit, 0x1ff all nine.
    inputs.bits = {0, 0x21, 0x21, 0x100, 0x1ff};
    net::StateHashNote hash{240, 0xdeadbeef};
    net::StateDump dump;
    // The same frame as the hash note above.
    dump.frame = 240;
    dump.bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    net::Bye bye;
    const std::vector<net::Packet> packets = {hello, welcome, refuse, inputs,
                                              hash,  dump,    bye,    net::Watching{2}};
    bool ok = true;
    for (size_t i = 0; i < packets.size(); ++i) {
        const std::vector<uint8_t> bytes = net::Encode(packets[i]);
        ok = WriteBytes(folder / ("seed-" + std::to_string(i)),
                        std::string(bytes.begin(), bytes.end())) &&
             ok;
    }
    return ok;
}

// One message of each kind a host and a spectator send, and a spectator's opening.
bool WriteWatchSeeds(const fs::path& folder) {
    net::WatchStart start;
    start.start.seed = 99;
    start.start.battle = net::ChosenBattle{3, 2, {1, 4}, {50, 0}};
    net::WatchFrames frames;
    frames.first = 120;
    frames.watching = 2;
    frames.bits = {{0, 0x21}, {0x100, 0x1ff}};
    // Has to come before the message list is built, since the list takes a copy of start.
    start.stateFirst = true;
    BattleAsItStands standing;
    standing.character[0] = 2;
    standing.character[1] = 4;
    standing.field = 3;
    standing.shared.bytes.assign(700, 5);
    standing.imageFiles[19] = 0x5eed;
    // Encoded once and used twice: as the bytes of the part below and, bare, as the file
    // seed-state.
    const std::vector<uint8_t> stateBytes = net::EncodeWatchState(standing);
    net::WatchStatePart part;
    part.frame = 400;
    // This one part carries the whole state, so the total equals its own byte count and its index
    // is 0.
    part.total = uint32_t(stateBytes.size());
    part.index = 0;
    part.bytes = stateBytes;
    const std::vector<net::WatchMessage> messages = {start,
                                                     net::WatchRefuse{net::WatchRefusal::Full},
                                                     frames,
                                                     net::WatchOver{4000},
                                                     net::WatchAck{3990},
                                                     net::WatchBye{},
                                                     part,
                                                     net::WatchStateHeld{400, 1}};
    bool ok = true;
    for (size_t i = 0; i < messages.size(); ++i) {
        const std::vector<uint8_t> bytes = net::EncodeWatchMessage(messages[i]);
        ok = WriteBytes(folder / ("seed-" + std::to_string(i)),
                        std::string(bytes.begin(), bytes.end())) &&
             ok;
    }
    // The opening and the bare state have encoders of their own and are not in the message list,
    // so they get names that cannot clash with the numbered seeds.
    net::WatchRequest request;
    request.build = 7;
    request.assets = 8;
    const std::vector<uint8_t> opening = net::EncodeWatchRequest(request);
    ok = WriteBytes(folder / "seed-state", std::string(stateBytes.begin(), stateBytes.end())) && ok;
    return WriteBytes(folder / "seed-opening", std::string(opening.begin(), opening.end())) && ok;
}

// A host's announcement, the longest name there is, and another build's.
bool WriteLanSeeds(const fs::path& folder) {
    // The ports include both ends of the usable range, 1 and 65535. The last name is made of a
    // space and a tilde, the first and last printable ASCII characters.
    const std::vector<net::LanAnnouncement> announcements = {{0x0102030405060708ull, 7650, "den"},
                                                             {1, 65535, "living-room-pc.example.l"},
                                                             {~0ull, 1, " ~"}};
    bool ok = true;
    for (size_t i = 0; i < announcements.size(); ++i) {
        const std::vector<uint8_t> bytes = net::EncodeLanAnnouncement(announcements[i]);
        // An empty encoding counts as a failure and writes no file.
        ok = !bytes.empty() &&
             WriteBytes(folder / ("seed-" + std::to_string(i)),
                        std::string(bytes.begin(), bytes.end())) &&
             ok;
    }
    return ok;
}

// One message of each kind a game sends the lobby, and of each it answers with.
bool WriteLobbySeeds(const fs::path& folder) {
    // The results of parsing are used without a test, here and below, so an edited literal must
    // still be one the parser accepts. The public addresses are from ranges reserved for
    // documentation and belong to no real host.
    const lobby::Address home = *lobby::ParseAddress("192.168.1.20:7650");
    const lobby::RoomCode code = *lobby::ReadCode("K7QM2X");
    lobby::Matched matched;
    matched.nonce = 5;
    matched.peerPublic = *lobby::ParseAddress("203.0.113.5:40000");
    matched.peerPrivate = home;
    // An IPv6 address beside the peer's IPv4 one, so a single message holds both families.
    matched.yourPublic = *lobby::ParseAddress("[2001:db8::7]:40001");
    matched.turn = lobby::Turn{*lobby::ParseAddress("198.51.100.1:3478"), "1700001800:K7QM2Xh",
                               "Y2NtOy1VrOpX44i2YjeqMa6dqLA="};
    matched.peerMapped = *lobby::ParseAddress("203.0.113.5:7650");
    matched.peerRelay = *lobby::ParseAddress("198.51.100.1:49152");
    matched.pairingKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const lobby::Address mapped = *lobby::ParseAddress("203.0.113.5:7650");
    // Answers repeat the number of the request they belong to: Watchable has the 8 of WatchRoom,
    // WatcherComing and Shown the 9 of ShowRoom. HostRoom and QuickMatch each leave a different
    // field empty, so filled and empty ones both occur.
    const std::vector<lobby::Message> messages = {
        lobby::HostRoom{1, home, mapped, {}},
        lobby::JoinRoom{2, code, home},
        lobby::QuickMatch{3, 42, home, {}, *lobby::ParseAddress("198.51.100.1:49153")},
        lobby::Leave{4},
        lobby::RoomMade{5, code, 600, matched.turn},
        lobby::Waiting{6, matched.turn},
        matched,
        lobby::Refused{7, lobby::Reason::RoomFull},
        lobby::WatchRoom{8, code},
        lobby::ShowRoom{9, code, *lobby::ParseAddress("192.168.1.20:7651")},
        lobby::Watchable{8, mapped, home, matched.yourPublic},
        lobby::WatcherComing{9, matched.yourPublic},
        lobby::Shown{9, 30}};
    bool ok = true;
    for (size_t i = 0; i < messages.size(); ++i) {
        const std::vector<uint8_t> bytes = lobby::Encode(messages[i]);
        ok = WriteBytes(folder / ("seed-" + std::to_string(i)),
                        std::string(bytes.begin(), bytes.end())) &&
             ok;
    }
    return ok;
}

// What a relay answers the game with: a challenge, a stale nonce, an allocation, a refusal and
// a Data indication.
bool WriteStunSeeds(const fs::path& folder) {
    namespace stun = net::stun;
    const stun::TransactionId id = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    net::Address relayed;
    auto& four = reinterpret_cast<sockaddr_in&>(relayed.storage);
    four.sin_family = AF_INET;
    // Port and address go in network byte order. The address is the relay host that
    // WriteLobbySeeds uses.
    four.sin_port = htons(49170);
    four.sin_addr.s_addr = htonl(0xC6336401);
    // The size of the IPv4 form, not of the larger storage it sits in.
    relayed.length = sizeof four;
    std::vector<std::vector<uint8_t>> messages;
    stun::Writer challenge(stun::Method::Allocate, stun::Class::Error, id);
    challenge.AddErrorCode(401, "Unauthorized").Add(stun::kRealm, "skyduel");
    challenge.Add(stun::kNonce, "b1f3e0aa").AddFingerprint();
    messages.push_back(challenge.Bytes());
    stun::Writer stale(stun::Method::CreatePermission, stun::Class::Error, id);
    // STUN pads values to four bytes, and these need it: the reason has 11 characters and the
    // nonce 6.
    stale.AddErrorCode(438, "Stale Nonce").Add(stun::kNonce, "c0ffee").AddIntegrity("key");
    messages.push_back(stale.Bytes());
    stun::Writer allocated(stun::Method::Allocate, stun::Class::Success, id);
    // The order of calls matters: the integrity value covers the attributes before it, and STUN
    // requires the fingerprint to come last.
    allocated.AddXorAddress(stun::kXorRelayedAddress, relayed)
        .AddXorAddress(stun::kXorMappedAddress, relayed)
        .AddU32(stun::kLifetime, 600)
        .AddIntegrity("key")
        .AddFingerprint();
    messages.push_back(allocated.Bytes());
    stun::Writer mismatch(stun::Method::Refresh, stun::Class::Error, id);
    mismatch.AddErrorCode(437, "Allocation Mismatch").AddIntegrity("key");
    messages.push_back(mismatch.Bytes());
    stun::Writer data(stun::Method::Data, stun::Class::Indication, id);
    data.AddXorAddress(stun::kXorPeerAddress, relayed).Add(stun::kData, "SKP1 a probe");
    messages.push_back(data.Bytes());
    bool ok = true;
    for (size_t i = 0; i < messages.size(); ++i) {
        ok = WriteBytes(folder / ("seed-" + std::to_string(i)),
                        std::string(messages[i].begin(), messages[i].end())) &&
             ok;
    }
    return ok;
}

int main(int argc, char** argv) {
    // Wrong usage exits with 2, before anything is deleted; a seed that could not be written exits
    // with 1.
    if (argc != 3) {
        std::fputs("usage: fuzz_seeds FOLDER SCENARIO_TEXT\n", stderr);
        return 2;
    }
    const fs::path root = argv[1];
    // Each folder used below must be named here, as the writers create none: a missing one makes
    // its files fail.
    for (const char* name : {"png", "sound", "music", "settings", "settings_ini", "scenario_text",
                             "sim_scenario", "packet", "watch_message", "lan_announcement",
                             "datagram", "lobby_message", "stun_message", "recording"}) {
        // Deletes whatever these folders hold, so the SCENARIO_TEXT file, read only later, must
        // not lie in one of them. Other contents of FOLDER stay. An error here throws and ends the
        // program.
        fs::remove_all(root / name);  // no seed of an earlier build stays behind
        fs::create_directories(root / name);
    }
    bool ok = true;
    for (const PngShape& shape : kPngShapes) ok = WritePngSeed(root / "png", shape) && ok;
    ok = WriteSoundSeeds(root / "sound", root / "music") && ok;
    ok = WriteTextSeeds(root / "settings", kSettingsSeeds) && ok;
    ok = WriteTextSeeds(root / "settings_ini", kSettingsIniSeeds) && ok;
    ok = WriteTextSeeds(root / "scenario_text", kScenarioTextSeeds) && ok;
    // The game's own story text, whole.
    ok = CopyFile(argv[2], root / "scenario_text" / "scenario.txt") && ok;
    ok = WriteTextSeeds(root / "sim_scenario", kSimScenarioSeeds) && ok;
    ok = WritePacketSeeds(root / "packet") && ok;
    ok = WriteWatchSeeds(root / "watch_message") && ok;
    ok = WriteLanSeeds(root / "lan_announcement") && ok;
    ok = WriteDatagramSeeds(root / "datagram") && ok;
    ok = WriteLobbySeeds(root / "lobby_message") && ok;
    ok = WriteStunSeeds(root / "stun_message") && ok;
    ok = WriteTextSeeds(root / "recording", kRecordingSeeds) && ok;
    if (!ok) {
        std::fputs("fuzz_seeds: could not write every seed\n", stderr);
        return 1;
    }
    return 0;
}
