/*
 * Turns renderer call records into bytes and back. Writer collects them in one memory block
 * through a raw cursor, enlarges the block when a record does not fit, and empties it to the file
 * on Flush or Close; Reader loads the whole file at Open and then steps through it. Fields carry
 * no tags, so the reader must ask for exactly the fields the writer put after each Op.
 */
#include "draw_log.h"

#include <algorithm>
#include <cstring>

namespace drawlog {

bool Writer::Open(const char* path) {
    Close();
    file_ = std::fopen(path, "wb");
    if (!file_) return false;
    // Sized, not only reserved: its pages are touched here rather than in the frames.
    buffer_.assign(size_t(4) << 20, 0);
    end_ = buffer_.data();
    limit_ = end_ + buffer_.size();
    return true;
}

void Writer::Close() {
    if (!file_) return;
    Flush();
    std::fclose(file_);
    file_ = nullptr;
    buffer_ = {};
    end_ = limit_ = nullptr;
}

void Writer::Grow(size_t length) {
    const size_t used = size_t(end_ - buffer_.data());
    buffer_.resize(std::max(buffer_.size() * 2, used + length));
    // Resizing may move the storage, so both pointers are rebuilt from the saved offset.
    end_ = buffer_.data() + used;
    limit_ = buffer_.data() + buffer_.size();
}

void Writer::Float(float value) {
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Word(bits);
}

void Writer::Flush(size_t atLeast) {
    const size_t used = size_t(end_ - buffer_.data());
    if (!file_ || used < atLeast) return;
    std::fwrite(buffer_.data(), 1, used, file_);
    end_ = buffer_.data();
}

bool Reader::Open(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    char chunk[1 << 16];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes_.insert(bytes_.end(), chunk, chunk + got);
    }
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

bool Reader::Next(Op& op) {
    if (at_ >= bytes_.size()) return false;
    op = Op(bytes_[at_++]);
    return true;
}

int32_t Reader::Word() {
    int32_t value = 0;
    Bytes(&value, sizeof value);
    return value;
}

float Reader::Float() {
    const int32_t bits = Word();
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void Reader::Bytes(void* data, size_t length) {
    if (bytes_.size() - at_ < length) {
        // A short read ends the reading: Next then returns false, and Word and Float return zero.
        failed_ = true;
        at_ = bytes_.size();
        return;
    }
    std::memcpy(data, bytes_.data() + at_, length);
    at_ += length;
}

}  // namespace drawlog
