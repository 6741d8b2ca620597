#pragma once
// Compact tables behind unicode_lower (generated; see unicode_lower_table.py).

#include <cstddef>
#include <cstdint>

namespace quenro::unicode_tables {

// Code points first..last, stepping by `stride`, lower-case to cp + delta.
struct LowerRun {
    char32_t first;
    char32_t last;
    std::int32_t delta;
    std::uint8_t stride;
};

// A code point whose lower-case form is several code points (0 ends it).
struct LowerSpecial {
    char32_t code_point;
    char32_t lower[3];
};

struct CodePointRange {
    char32_t first;
    char32_t last;
};

extern const LowerRun lower_runs[];
extern const std::size_t lower_runs_size;
extern const LowerSpecial lower_specials[];
extern const std::size_t lower_specials_size;
extern const CodePointRange case_ignorable_ranges[];
extern const std::size_t case_ignorable_ranges_size;
extern const CodePointRange cased_ranges[];
extern const std::size_t cased_ranges_size;

}  // namespace quenro::unicode_tables
