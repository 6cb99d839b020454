/*
 * Words the sizes and limits in refusal messages, scaling by 1024 and showing at most one decimal.
 */
#include "archive/load_budgets.h"

#include <cstdio>

namespace gamefiles {

std::string SizeText(uint64_t bytes) {
    constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < kKiB) return std::to_string(bytes) + " bytes";
    double value = double(bytes) / double(kKiB);
    size_t unit = 0;
    // The value is already in KiB when the loop starts. 1572864 bytes give 1536, then 1.5 one unit
    // on, printed as "1.5 MiB"; the second condition keeps the index inside the table.
    while (value >= 1024 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    // Whole numbers without a fraction: the limits read "8 MiB", not "8.0 MiB".
    if (value == double(uint64_t(value))) {
        std::snprintf(text, sizeof text, "%llu %s", (unsigned long long)value, kUnits[unit]);
    } else {
        std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    }
    return text;
}

std::string OverBudgetText(uint64_t size, const FileBudget& budget) {
    return SizeText(size) + ", over the " + SizeText(budget.maxBytes) + " limit for " + budget.kind;
}

}  // namespace gamefiles
