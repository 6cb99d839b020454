// libFuzzer target over the settings line: the start of readme.txt as the game reads it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "archive/load_budgets.h"
#include "shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line =
        SettingsLineOf(std::string_view(reinterpret_cast<const char*>(data), size));
    if (line.size() > gamefiles::kMaxSettingsLineBytes) __builtin_trap();
    ParseSettingsLine(line);
    return 0;
}
