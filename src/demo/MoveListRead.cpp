#include "demo/MoveListRead.h"

#include "ui/NumberRead.h"

#include <cmath>
#include <string>

namespace {

// Truncated toward zero; values no int holds are out of range anyway.
int ToSquareNumber(double value) {
    if (!(std::fabs(value) < 1e9)) return 0;
    return int(std::trunc(value));
}

// How long a sequence a UTF-8 lead byte starts, and the bits of the code
// point it carries; length 0 when it starts none.
struct Lead {
    int length;
    char32_t bits;
};
Lead ReadLead(unsigned char byte) {
    if (byte < 0x80) return {1, byte};
    if (byte >= 0xC2 && byte <= 0xDF) return {2, byte & 0x1Fu};
    if (byte >= 0xE0 && byte <= 0xEF) return {3, byte & 0x0Fu};
    if (byte >= 0xF0 && byte <= 0xF4) return {4, byte & 0x07u};
    return {0, 0};
}

// UTF-8 to UTF-16. An invalid byte (an overlong form, a surrogate, a stray
// continuation, a sequence cut short) becomes U+FFFD on its own and reading
// goes on at the next byte, so no ASCII byte is ever swallowed.
std::u16string Utf16(std::string_view bytes) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
    std::u16string out;
    out.reserve(bytes.size());
    const auto continuation = [&](std::size_t k) { return k < bytes.size() && (bytes[k] & 0xC0) == 0x80; };
    for (std::size_t i = 0; i < bytes.size();) {
        auto [length, code] = ReadLead(static_cast<unsigned char>(bytes[i]));
        bool valid = length > 0;
        for (int k = 1; valid && k < length; ++k) {
            valid = continuation(i + k);
            if (valid) code = code << 6 | (bytes[i + k] & 0x3F);
        }
        // Shortest form only, no surrogates, nothing past U+10FFFF.
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= kLeast[length] && (code < 0xD800 || code > 0xDFFF) && code <= 0x10FFFF;
        if (!valid) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            out += char16_t(0xD800 + ((code - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += char16_t(code);
        }
        i += std::size_t(length);
    }
    return out;
}

}  // namespace

MoveLine ReadMoveLine(std::u16string_view line) {
    // The fields end at a comma; a line without one is one field.
    const std::size_t comma = line.find(u',');
    const std::u16string_view first = line.substr(0, comma);
    std::u16string_view second;
    if (comma != std::u16string_view::npos) {
        second = line.substr(comma + 1);
        second = second.substr(0, second.find(u','));
    }
    return {ToSquareNumber(ReadNumber(first)), ToSquareNumber(ReadNumber(second))};
}

std::vector<MoveLine> ReadMoveList(std::string_view utf8) {
    std::vector<MoveLine> lines;
    ForEachListLine(Utf16(utf8), [&](std::u16string_view line) { lines.push_back(ReadMoveLine(line)); });
    return lines;
}
