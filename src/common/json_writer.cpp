#include "common/json_writer.hpp"

#include <cstdlib>

namespace quenro {

std::string json_float_text(double value) {
    // to_chars without a precision gives the shortest digits that read back
    // to the same value; only their layout is ours to choose.
    char buffer[40];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));

    std::string out;
    if (!scientific.empty() && scientific.front() == '-') {
        out.push_back('-');
        scientific.remove_prefix(1);
    }
    const auto e = scientific.find('e');
    std::string digits;
    for (char c : scientific.substr(0, e))
        if (c != '.') digits.push_back(c);
    const int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());

    // value = 0.DIGITS x 10^point: `point` is where the decimal point falls.
    const int length = static_cast<int>(digits.size());
    const int point = exponent + 1;
    if (length <= point && point <= 16) {
        out += digits;
        out.append(static_cast<std::size_t>(point - length), '0');
        out += ".0";
    } else if (0 < point && point <= 16) {
        out += digits.substr(0, static_cast<std::size_t>(point));
        out.push_back('.');
        out += digits.substr(static_cast<std::size_t>(point));
    } else if (-5 < point && point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else {
        out.push_back(digits[0]);
        if (length > 1) {
            out.push_back('.');
            out += digits.substr(1);
        }
        out.push_back('e');
        out += std::to_string(point - 1);
    }
    return out;
}

}  // namespace quenro
