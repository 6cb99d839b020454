/*
 * Turns text into printable ASCII, byte by byte.
 */
#include "archive/shown_text.h"

namespace gamefiles {

std::string ShownText(std::string_view text) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        // Unsigned, since a negative char would index kHex below 0.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            shown += c;
        } else {
            // Byte 0x1b splits into 1 and 11, giving \x1b.
            shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return shown;
}

}  // namespace gamefiles
