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
// when `Flush` is called, between the frames that are measured.
class Writer {
  public:
    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    void Begin(Op op) { buffer_.push_back(char(op)); }
    void Word(int32_t value) { Bytes(&value, sizeof value); }
    void Float(float value);
    void Bytes(const void* data, size_t length) {
        const char* bytes = static_cast<const char*>(data);
        buffer_.insert(buffer_.end(), bytes, bytes + length);
    }
    // Writes what is kept when it has grown past `atLeast` bytes.
    void Flush(size_t atLeast = 0);

  private:
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
};

// Reads records back.
class Reader {
  public:
    bool Open(const char* path);
    ~Reader();
    // False at the end of the file.
    bool Next(Op& op);
    int32_t Word();
    float Float();
    void Bytes(void* data, size_t length);
    bool Failed() const { return failed_; }

  private:
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

}  // namespace drawlog
