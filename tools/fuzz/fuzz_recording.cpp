// libFuzzer target over the training dummy's slot files: any bytes as a slot's text. A text it
// refuses leaves the slot empty with a reason; one it reads holds at most ten seconds, and
// written out again it reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "training/recordings.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    training::Recording recording{1, 2, 3};
    std::string why;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!training::ParseRecording(text, recording, why)) {
        Check(recording.empty());
        Check(!why.empty());
        return 0;
    }
    Check(recording.size() <= size_t(training::kMaxRecordedFrames));
    training::Recording again;
    Check(training::ParseRecording(training::RecordingText(recording), again, why));
    Check(again == recording);
    return 0;
}
