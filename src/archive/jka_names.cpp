/*
 * Turns a member name into the form lookups compare, folding ASCII letter case while both bytes of
 * a Shift-JIS pair stay as given.
 */
#include "archive/jka_format.h"

namespace jka {

NameForm MakeNameForm(std::string_view name) {
    NameForm form;
    // Adding 4 before dividing leaves a zero byte even on exact multiples: 3 bytes take 1 unit, 4
    // bytes take 2.
    form.units = static_cast<uint32_t>((name.size() + 4) / 4);
    if (form.units > 0xFFFF) return form;
    form.upper.assign(size_t{form.units} * 4, 0);
    uint16_t sum = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        uint8_t c = static_cast<uint8_t>(name[i]);
        if (IsLeadByte(c) && i + 1 < name.size()) {
            uint8_t trail = static_cast<uint8_t>(name[i + 1]);
            form.upper[i] = c;
            form.upper[i + 1] = trail;
            sum = static_cast<uint16_t>(sum + c + trail);
            ++i;
            continue;
        }
        if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
        form.upper[i] = c;
        sum = static_cast<uint16_t>(sum + c);
    }
    form.check = sum;
    return form;
}

}  // namespace jka
