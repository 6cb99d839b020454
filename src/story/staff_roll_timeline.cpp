/*
 * Lays out the whole staff roll as constant tables: the texts, the frames on which each is drawn
 * and in what way, and the platform record it stands for. Small builder functions turn a short
 * notation into rows, and Join strings them into one list. On each frame DrawStaffRoll first
 * applies the position row for that frame, then runs the matching text rows in table order. The
 * tables therefore lean on each other: a slide starts from the x a position row has set, and a
 * fade from the level left by whatever ran before it.
 */
#include "story/staff_roll_timeline.h"

#include <array>

namespace {

// Each value is an index into kTexts, so both lists must keep the same order.
enum Text : int8_t {
    kTitle,
    kPlanningHeading,
    kPlanning,
    kGraphicsHeading,
    kGraphics,
    kTitlePicture,
    kCastLeftHalf,
    kCastRightHalf,
    kCastHeading,
    kCast1,
    kCast2,
    kCast3,
    kCast4,
    kCast5,
    kCast6,
    kCast7,
    kCast8,
    kMusicHeading,
    kMusic1,
    kMusic2,
    kMusic3,
    kMusic4,
    kMusic5,
    kMusic6,
    kSoundHeading,
    kSound,
    kProgramHeading,
    kProgram,
    kDebugHeading,
    kDebug1,
    kDebug2,
    kDebug3,
    kDebug4,
    kDebug5,
    kDebug6,
    kDebug7,
    kDebug8,
    kThanksHeading,
    kThanks1,
    kThanks2,
    kProduced,
    kBy,
    kMaker,
    kTextCount
};

// A heading carries its words itself; the other builders leave that pointer null, and the drawing
// code then looks the key up in the credits text.
constexpr RollText Heading(const char* text, RollFont font = RollFont::Medium) {
    return {text, nullptr, nullptr, font, 0};
}
constexpr RollText Entry(const char* key) {
    return {nullptr, key, nullptr, RollFont::Entry, 0};
}
// noteDx is counted from the entry's x, so the note travels with a sliding entry.
constexpr RollText Noted(const char* key, const char* note, int16_t noteDx) {
    return {nullptr, key, note, RollFont::Entry, noteDx};
}

// Sized by kTextCount: one initializer too many does not compile, but one too few does and leaves
// the last text without words or key.
constexpr std::array<RollText, kTextCount> kTexts = {{
    Heading("スタッフロール", RollFont::Large),
    Heading("企画"),
    Entry("planning"),
    Heading("グラフィック"),
    Noted("graphics", "graphics.note", -190),
    Noted("titlepicture", "titlepicture.note", 18),
    Heading("出"),
    Heading("演"),
    Heading("出演"),
    Entry("cast1"),
    Entry("cast2"),
    Entry("cast3"),
    Entry("cast4"),
    Entry("cast5"),
    Entry("cast6"),
    Entry("cast7"),
    Entry("cast8"),
    Heading("ＢＧＭ"),
    Noted("music1", "music1.note", 30),
    Noted("music2", "music2.note", -132),
    Noted("music3", "music3.note", -195),
    Noted("music4", "music4.note", 222),
    Noted("music5", "music5.note", -354),
    Noted("music6", "music6.note", -45),
    Heading("効果音"),
    Entry("sound"),
    Heading("プログラム制作"),
    Entry("program"),
    Heading("デバッグ"),
    Entry("debug1"),
    Entry("debug2"),
    Entry("debug3"),
    Entry("debug4"),
    Entry("debug5"),
    Entry("debug6"),
    Entry("debug7"),
    Entry("debug8"),
    Heading("スペシャルサンクス"),
    Entry("thanks1"),
    Entry("thanks2"),
    Heading("Produced"),
    Heading(" by "),
    {nullptr, "maker", nullptr, RollFont::Medium, 0},
}};

// What a row does to a platform record after it is drawn. The default kind is None, so a row given
// Write{} leaves the records as they are.
struct Write {
    RecordWrite kind = RecordWrite::None;
    int8_t record = kNoRecord;
    int16_t top = 0, width = 0;
};
// Takes the surface away but leaves the record's x alone, which matters because a text fading out
// on a record is still drawn at that x.
constexpr Write Clear(int record) {
    return {RecordWrite::Clear, int8_t(record), 0, 0};
}
// Also sets the record's x to the row's own x, so it belongs with Fixed rows; in an OnRecord row
// that field is only the offset dx.
constexpr Write Place(int record, int top, int width) {
    return {RecordWrite::Place, int8_t(record), int16_t(top), int16_t(width)};
}
// Leaves x to the slide that moves the record, and sets only its height and width.
constexpr Write Surface(int record, int top, int width) {
    return {RecordWrite::Surface, int8_t(record), int16_t(top), int16_t(width)};
}

// A text drawn at a fixed place.
constexpr RollRow Fixed(int first, int last, RollAct act, Text text, int x, int y, Write w = {},
                        int startLevel = kKeep) {
    return {int16_t(first), int16_t(last), act,      text,  kNoRecord, int16_t(x),
            int16_t(y),     w.kind,        w.record, w.top, w.width,   int16_t(startLevel)};
}
// A text drawn at a record's x (plus dx); slides move that record.
constexpr RollRow OnRecord(int first, int last, RollAct act, Text text, int record, int dx, int y,
                           Write w = {}) {
    // Slides must be built here and not with Fixed, since they need a record to move. A dx other
    // than 0 lets an incoming text use the outgoing one's record: cast 3 fades in 30 to the right
    // of cast 1.
    return {int16_t(first), int16_t(last), act,      text,  int8_t(record), int16_t(dx),
            int16_t(y),     w.kind,        w.record, w.top, w.width,        kKeep};
}

// A text that slides in, stands still for a while and slides on out: the first slide gives the
// record its surface.
constexpr std::array<RollRow, 3> SlideStillSlide(std::array<int, 6> frames, RollAct slide,
                                                 Text text, int record, int y, int width) {
    // The later two rows write nothing, so the surface stays until another row replaces it. The
    // start x must be set by the first frame. The planning heading starts at 880 and moves 2 a
    // frame over frames 261 to 521, 261 steps, so it stands at 358.
    return {OnRecord(frames[0], frames[1], slide, text, record, 0, y, Surface(record, y, width)),
            OnRecord(frames[2], frames[3], RollAct::Still, text, record, 0, y),
            OnRecord(frames[4], frames[5], slide, text, record, 0, y)};
}
// A heading that fades in, stays, and fades out; a platform while it stays.
constexpr std::array<RollRow, 3> FadedHeading(std::array<int, 6> frames, Text text, int x, int y,
                                              int record, int width, Write whileFadingIn) {
    // The fade-in adds 3 a frame to the level it finds, so that must be near 0 by frames[0]. The
    // title's fade-out ends at -3, and the graphics heading's 85 frames bring it to 252. The
    // record is cleared from the first frame of the fade-out, so a fading heading carries no one.
    return {Fixed(frames[0], frames[1], RollAct::FadeIn, text, x, y, whileFadingIn),
            Fixed(frames[2], frames[3], RollAct::Opaque, text, x, y, Place(record, y, width)),
            Fixed(frames[4], frames[5], RollAct::FadeOut, text, x, y, Clear(record))};
}
// A debug entry: shows up while the one before fades out, stands opaque from the frame the level
// is put back to 252, then fades out while the next shows up.
constexpr std::array<RollRow, 3> DebugEntry(std::array<int, 6> frames, Text text, int x, int y,
                                            int width) {
    // An incoming text is drawn at 252 minus the shared level. While debug 2 fades out over 85
    // frames the level runs from 249 to -3, so debug 3 rises from 3 to 255. The 252 set on the
    // first opaque frame readies the level for this entry's own fade-out.
    return {Fixed(frames[0], frames[1], RollAct::CrossFadeIn, text, x, y),
            Fixed(frames[2], frames[3], RollAct::Opaque, text, x, y, Place(7, y, width), 252),
            Fixed(frames[4], frames[5], RollAct::FadeOut, text, x, y, Clear(7))};
}

constexpr RollAct kLeft = RollAct::SlideLeft;
constexpr RollAct kRight = RollAct::SlideRight;
constexpr RollAct kStill = RollAct::Still;
// The largest value the int16_t frame fields hold, so rows ending here run as long as the battle
// does.
constexpr int kForever = INT16_MAX;

// Copies the parts one after another, in argument order, into one array whose size is the sum of
// theirs. The lambda is there because a loop is a statement and the fold needs an expression for
// each part.
template <typename... Parts>
constexpr auto Join(const Parts&... parts) {
    std::array<RollRow, (std::tuple_size_v<Parts> + ...)> rows{};
    size_t at = 0;
    (
        (void)[&] {
            for (const RollRow& row : parts) rows[at++] = row;
        }(),
        ...);
    return rows;
}

// Order matters where rows share a frame. At 2160 the fade-out of cast 1 lowers the level from 252
// to 249, then cast 2 is drawn at 249 and casts 3 and 4 at 3; listed earlier, those would use the
// previous frame's level. No two rows change the level on the same frame, or a fade would run at
// double speed.
constexpr auto kRows = Join(
    // The title.
    FadedHeading({1, 84, 85, 175, 176, 260}, kTitle, 225, 260, 7, 350, Clear(7)),
    // Planning: the heading from the right, the entry from the left.
    SlideStillSlide({261, 521, 522, 612, 613, 833}, kLeft, kPlanningHeading, 7, 240, 80),
    SlideStillSlide({301, 521, 522, 612, 613, 828}, kRight, kPlanning, 8, 290, 60),
    // Graphics: a standing heading between two entries that pass each other.
    FadedHeading({850, 934, 935, 1476, 1477, 1561}, kGraphicsHeading, 280, 265, 9, 240, Write{}),
    SlideStillSlide({850, 1160, 1160, 1250, 1251, 1561}, kRight, kGraphics, 7, 150, 60),
    SlideStillSlide({850, 1160, 1160, 1250, 1251, 1500}, kLeft, kTitlePicture, 8, 360, 195),
    // The cast heading comes together from its two halves.
    std::array{OnRecord(1601, 1821, kRight, kCastLeftHalf, 7, 0, 265, Surface(7, 265, 40)),
               OnRecord(1601, 1821, kLeft, kCastRightHalf, 8, 0, 265, Surface(8, 265, 40)),
               Fixed(1822, 3174, RollAct::Opaque, kCastHeading, 360, 265, Place(7, 265, 80)),
               Fixed(3175, 3259, RollAct::FadeOut, kCastHeading, 360, 265, Clear(7))},
    // Cast 1 and 2 slide in, fade out while cast 3 and 4 show up in their places.
    std::array{OnRecord(1823, 2068, kRight, kCast1, 8, 0, 95, Surface(8, 95, 120)),
               OnRecord(2069, 2159, kStill, kCast1, 8, 0, 95),
               OnRecord(2160, 2244, RollAct::FadeOut, kCast1, 8, 0, 95, Clear(8)),
               OnRecord(1823, 2068, kLeft, kCast2, 9, 0, 445, Surface(9, 445, 120)),
               OnRecord(2069, 2159, kStill, kCast2, 9, 0, 445),
               OnRecord(2160, 2244, RollAct::FadeAlong, kCast2, 9, 0, 445, Clear(9)),
               OnRecord(2160, 2244, RollAct::CrossFadeIn, kCast3, 8, 30, 165),
               OnRecord(2160, 2244, RollAct::CrossFadeIn, kCast4, 8, 15, 375),
               OnRecord(2245, 2335, kStill, kCast3, 8, 0, 165, Surface(8, 165, 60)),
               OnRecord(2336, 2551, kRight, kCast3, 8, 0, 165),
               OnRecord(2245, 2335, kStill, kCast4, 9, 0, 375, Surface(9, 375, 90)),
               OnRecord(2336, 2559, kLeft, kCast4, 9, 0, 375)},
    // Cast 5 and 6 likewise, handing over to cast 7 and 8, which slide apart.
    std::array{OnRecord(2560, 2828, kRight, kCast5, 8, 0, 165, Surface(8, 165, 270)),
               OnRecord(2829, 2919, kStill, kCast5, 8, 0, 165),
               OnRecord(2920, 3004, RollAct::FadeOut, kCast5, 8, 0, 165, Clear(8)),
               OnRecord(2560, 2828, kLeft, kCast6, 9, 0, 375, Surface(9, 375, 90)),
               OnRecord(2829, 2919, kStill, kCast6, 9, 0, 375),
               OnRecord(2920, 3004, RollAct::FadeAlong, kCast6, 9, 0, 375, Clear(9)),
               OnRecord(2920, 3005, RollAct::CrossFadeIn, kCast7, 8, 30, 235),
               OnRecord(2920, 3004, RollAct::CrossFadeIn, kCast8, 9, -60, 305),
               OnRecord(3006, 3259, kLeft, kCast7, 8, 0, 235, Surface(8, 235, 210)),
               OnRecord(3006, 3259, kRight, kCast8, 9, 0, 305, Surface(9, 305, 210))},
    // Music: a standing heading, six entries one after the other on record 7.
    FadedHeading({3261, 3345, 3346, 7612, 7613, 7697}, kMusicHeading, 340, 170, 9, 120, Clear(9)),
    SlideStillSlide({3347, 3592, 3593, 3683, 3684, 3929}, kRight, kMusic1, 7, 255, 180),
    SlideStillSlide({3930, 4260, 4261, 4351, 4352, 4682}, kLeft, kMusic2, 7, 255, 255),
    SlideStillSlide({4683, 5003, 5004, 5094, 5095, 5415}, kRight, kMusic3, 7, 255, 90),
    SlideStillSlide({5416, 5809, 5810, 5900, 5900, 6291}, kLeft, kMusic4, 7, 255, 765),
    SlideStillSlide({6292, 6680, 6681, 6771, 6772, 7162}, kRight, kMusic5, 7, 255, 60),
    SlideStillSlide({7163, 7408, 7409, 7499, 7500, 7745}, kLeft, kMusic6, 7, 255, 90),
    // Sound effects and programming: heading and entry pass each other.
    SlideStillSlide({7746, 8021, 8022, 8092, 8093, 8323}, kRight, kSoundHeading, 7, 245, 120),
    SlideStillSlide({7746, 8021, 8022, 8092, 8093, 8388}, kLeft, kSound, 8, 295, 300),
    SlideStillSlide({8389, 8659, 8660, 8750, 8751, 9021}, kLeft, kProgramHeading, 7, 245, 280),
    SlideStillSlide({8389, 8659, 8660, 8750, 8751, 8966}, kRight, kProgram, 8, 295, 60),
    // Debugging: a standing heading over eight entries that cross-fade into each other.
    std::array{Fixed(8967, 9051, RollAct::FadeIn, kDebugHeading, 320, 170, Clear(9), 0),
               Fixed(9052, 10143, RollAct::Opaque, kDebugHeading, 320, 170, Place(9, 170, 160)),
               Fixed(9054, 9138, RollAct::FadeIn, kDebug1, 340, 270),
               Fixed(9139, 9189, RollAct::Opaque, kDebug1, 340, 270, Place(7, 270, 120)),
               Fixed(9190, 9274, RollAct::FadeOut, kDebug1, 340, 270, Clear(7))},
    DebugEntry({9190, 9274, 9274, 9324, 9325, 9409}, kDebug2, 155, 270, 90),
    DebugEntry({9325, 9409, 9410, 9460, 9461, 9545}, kDebug3, 555, 270, 90),
    DebugEntry({9461, 9545, 9546, 9596, 9597, 9681}, kDebug4, 325, 300, 150),
    DebugEntry({9597, 9681, 9682, 9732, 9732, 9816}, kDebug5, 370, 330, 60),
    DebugEntry({9732, 9816, 9817, 9867, 9868, 9952}, kDebug6, 325, 360, 150),
    DebugEntry({9868, 9952, 9953, 10003, 10004, 10088}, kDebug7, 385, 390, 30),
    DebugEntry({10004, 10088, 10089, 10139, 10140, 10224}, kDebug8, 340, 420, 120),
    // The heading fades with the last entry: it runs after that entry so both share one level.
    std::array{Fixed(10144, 10224, RollAct::FadeAlong, kDebugHeading, 320, 170, Clear(9))},
    // Thanks: a standing heading, two lines passing under it.
    FadedHeading({10225, 10309, 10310, 11821, 11822, 11906}, kThanksHeading, 220, 245, 9, 360,
                 Write{}),
    SlideStillSlide({10485, 10820, 10821, 10911, 10912, 11247}, kLeft, kThanks1, 7, 295, 540),
    SlideStillSlide({11248, 11531, 11532, 11622, 11623, 11906}, kRight, kThanks2, 7, 295, 330),
    // The last line comes in word by word and fades out slowly to the end of the battle.
    std::array{Fixed(11907, 11991, RollAct::FadeIn, kProduced, 160, 265, Write{}, 0),
               Fixed(11992, 12251, RollAct::Opaque, kProduced, 160, 265, Place(7, 265, 160)),
               Fixed(11992, 12076, RollAct::FadeIn, kBy, 320, 265, Write{}, 0),
               Fixed(12077, 12251, RollAct::Opaque, kBy, 320, 265, Place(8, 265, 80)),
               Fixed(12077, 12161, RollAct::FadeIn, kMaker, 400, 265, Write{}, 0),
               Fixed(12161, 12251, RollAct::Opaque, kMaker, 400, 265, Place(9, 265, 240)),
               Fixed(12246, kForever, RollAct::FinalFade, kProduced, 160, 265, Clear(7)),
               Fixed(12246, kForever, RollAct::FadeAlong, kBy, 320, 265, Clear(8)),
               Fixed(12246, kForever, RollAct::FadeAlong, kMaker, 400, 265, Clear(9))});

constexpr RollPositions At(int frame, int x7, int x8, int x9, int level = kKeep,
                           bool clear8And9 = false) {
    return {int16_t(frame), int16_t(x7), int16_t(x8), int16_t(x9), int16_t(level), clear8And9};
}

// Each row acts on its exact frame only, before that frame's texts. At 1600 the two cast halves
// are put at -80 and 840; 221 frames later they were last drawn at 360 and 400, where the whole
// heading of width 80 takes over at 1822. That row also readies records 8 and 9 for casts 1 and 2
// and sets the level to 252 for their fade-out.
constexpr RollPositions kPositions[] = {
    At(260, 880, -70, kKeep),       At(850, -250, 922, kKeep),
    At(1600, -80, 840, kKeep),      At(1822, 360, -150, 830, 252, true),
    At(2245, kKeep, 370, 355),      At(2560, kKeep, -270, 890, 252),
    At(3006, kKeep, 295, 295, 252), At(3260, -180, kKeep, kKeep, 0),
    At(3930, 932, kKeep, kKeep),    At(4683, -285, kKeep, kKeep),
    At(5416, 800, kKeep, kKeep),    At(6292, -406, kKeep, kKeep),
    At(7163, 845, kKeep, kKeep),    At(7746, -210, 800, kKeep),
    At(8389, 800, -170, kKeep),     At(9053, kKeep, kKeep, kKeep, 0),
    At(10485, 800, kKeep, kKeep),   At(11248, -330, kKeep, kKeep),
};

}  // namespace

std::span<const RollText> RollTexts() {
    return kTexts;
}
// Callers must keep this order when they run the rows, as the fades depend on it.
std::span<const RollRow> RollRows() {
    return kRows;
}
std::span<const RollPositions> RollPositionRows() {
    return kPositions;
}
