/*
 * Collects records in memory until a flush hands them to the file, and reads them back field by
 * field in writing order. No record stores its own length, so a reader must take exactly the
 * arguments its op calls for. A short read only sets a flag, which the caller has to check.
 */
#include "draw_log.h"

#include <cstring>

namespace drawlog {

bool Writer::Open(const char* path) {
    Close();
    file_ = std::fopen(path, "wb");
    buffer_.reserve(size_t(4) << 20);
    return file_ != nullptr;
}

void Writer::Close() {
    if (!file_) return;
    Flush();
    std::fclose(file_);
    file_ = nullptr;
    buffer_ = {};
}

void Writer::Float(float value) {
    // The bits pass unchanged through an integer word: 1.0f is stored as 0x3F800000.
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Word(bits);
}

void Writer::Flush(size_t atLeast) {
    if (!file_ || buffer_.size() < atLeast) return;
    std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
    buffer_.clear();
}

bool Reader::Open(const char* path) {
    file_ = std::fopen(path, "rb");
    return file_ != nullptr;
}

Reader::~Reader() {
    if (file_) std::fclose(file_);
}

bool Reader::Next(Op& op) {
    const int byte = std::fgetc(file_);
    if (byte == EOF) return false;
    op = Op(byte);
    return true;
}

int32_t Reader::Word() {
    int32_t value = 0;
    if (std::fread(&value, sizeof value, 1, file_) != 1) failed_ = true;
    return value;
}

float Reader::Float() {
    const int32_t bits = Word();
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void Reader::Bytes(void* data, size_t length) {
    if (std::fread(data, 1, length, file_) != length) failed_ = true;
}

}  // namespace drawlog
