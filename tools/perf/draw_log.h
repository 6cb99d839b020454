// The renderer calls of a measured battle as a file: written by skyduel-perf-window while the
// game plays (every SDL texture and drawing call the window backend makes, with the pixels it
// uploads), read by skyduel-perf-bare, which makes the same calls on a window of its own with
// no game behind them. The two frame costs side by side show what the game and its backend
// add to what SDL's renderer itself takes.
//
// The file is a sequence of records: one byte naming the call, then its arguments as 32-bit
// little-endian words (textures by the number the log gave them), then, for uploads and
// point lists, the bytes they carry.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace drawlog {

enum class Op : uint8_t {
    CreateTexture,   // id, format, access, width, height
    UpdateTexture,   // id, x, y, width, height (all -1: the whole texture), then the rows
    DestroyTexture,  // id
    TextureBlend,    // id, mode
    TextureAlpha,    // id, alpha
    TextureScale,    // id, mode
    Target,          // id (-1: the window)
    DrawBlend,       // mode
    DrawColor,       // red, green, blue, alpha
    Clear,           //
    Copy,            // id, source rect (4, w -1: all), destination rect (4, w -1: all)
    CopyEx,          // id, source rect, destination rect, angle (8 bytes), flip
    CopyExF,         // id, source rect, destination rect (4 float bits), angle (8 bytes), flip
    FillRects,       // count, then count rects
    DrawRect,        // rect
    DrawPoints,      // count, then count points
    ReadPixels,      // rect (w -1: all), format
    Present,         //
    FrameEnd,        // the game's frame ends here: measured (1) or not (0)
};

// Writes records to a file. Records go to memory, a few bytes each, and on to the file only
// when `Flush` is called, between the frames that are measured. The buffer keeps the pages it
// has touched from one flush to the next, so a measured frame rarely meets a fresh page, and
// a record costs the game's frame a few stores rather than a call into the vector.
class Writer {
  public:
    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    void Begin(Op op) {
        Room(1);
        *end_++ = char(op);
    }
    void Word(int32_t value) { Bytes(&value, sizeof value); }
    void Float(float value);
    void Bytes(const void* data, size_t length) {
        Room(length);
        std::memcpy(end_, data, length);
        end_ += length;
    }
    // Writes what is kept when it has grown past `atLeast` bytes.
    void Flush(size_t atLeast = 0);

  private:
    void Room(size_t length) {
        if (size_t(limit_ - end_) < length) Grow(length);
    }
    void Grow(size_t length);

    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    char* end_ = nullptr;    // where the next record goes, in buffer_
    char* limit_ = nullptr;  // the end of buffer_
};

// Reads records back, from a copy of the whole file read at the start: the replay's frames
// then cost what the renderer calls cost, with no reading of the file among them.
class Reader {
  public:
    bool Open(const char* path);
    // False at the end of the file.
    bool Next(Op& op);
    int32_t Word();
    float Float();
    void Bytes(void* data, size_t length);
    bool Failed() const { return failed_; }

  private:
    std::vector<char> bytes_;
    size_t at_ = 0;
    bool failed_ = false;
};

}  // namespace drawlog
