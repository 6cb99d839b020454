// libFuzzer target over the story's text file: parsing, then lookups as the story and the staff
// roll make them, with names taken from the input too.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "story/scenario_text.h"

namespace {

void Touch(const char* text) {
    if (std::strlen(text) > 400) __builtin_trap();  // no entry is longer than the loader keeps
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view contents(reinterpret_cast<const char*>(data), size);
    ParseScenarioText(contents);
    static const char* const kSections[] = {"heaven",   "hell", "toshiro", "sakue",
                                            "kurosuke", "boss", "credits"};
    for (const char* section : kSections) {
        for (int form = 0; form <= 2; ++form) Touch(ScenarioLine(section, 8, 1, form));
        Touch(ScenarioText(section, "title"));
    }
    Touch(ScenarioLine("boss", -2147483647 - 1, 2147483647, 2));
    // A section and a key cut from the input itself, of any length.
    const size_t cut = size > 0 ? data[0] % (size + 1) : 0;
    Touch(ScenarioText(contents.substr(0, cut), contents.substr(cut)));
    return 0;
}
