// libFuzzer target over the options' settings file: any bytes as settings.ini's text. Whatever
// it reads must be something the game would write again and read back the same, with every
// value in its range and no key bound twice; and saved over those bytes, it must read back the
// same too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "options/settings_file.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void CheckOptions(const Options& o) {
    Check(o.musicVolume >= 0 && o.musicVolume <= 100);
    Check(o.effectsVolume >= 0 && o.effectsVolume <= 100);
    for (int side = 0; side < 2; ++side) {
        for (int control = 0; control < kControlCount; ++control) {
            for (GameKey key : o.keys.keys[side][control]) {
                Check(key < GameKey::Count);
                Check(!KeyBoundElsewhere(o.keys, key, side, control));
                if (key != GameKey::None) Check(!ReservedKeyReason(key));
            }
        }
    }
    for (const PadBinding& pad : o.pads) {
        for (int i = 0; i < kPadControls; ++i) {
            Check(pad.button[i] <= kPadButtons);
            if (pad.button[i] == 0) continue;
            Check(!ReservedPadButtonReason(pad.button[i]));
            Check(std::count(std::begin(pad.button), std::end(pad.button), pad.button[i]) == 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ParsedSettingsIni parsed =
        ParseSettingsIni(std::string_view(reinterpret_cast<const char*>(data), size));
    CheckOptions(parsed.options);
    for (const SkippedLine& skipped : parsed.skipped) {
        Check(skipped.line >= 1 && size_t(skipped.line) <= size + 1);
    }
    const ParsedSettingsIni again = ParseSettingsIni(SettingsIniText(parsed.options));
    Check(again.skipped.empty());
    Check(again.options == parsed.options);
    // Saved over the same text, whatever it holds, the options read back as they were saved.
    const std::string_view old(reinterpret_cast<const char*>(data), size);
    Check(ParseSettingsIni(SettingsIniText(parsed.options, old)).options == parsed.options);
    return 0;
}
