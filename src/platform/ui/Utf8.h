#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::ui::utf8 {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point at text[pos] and moves pos past it; malformed bytes read as
// U+FFFD one byte at a time.
char32_t Next(std::string_view text, size_t& pos);
void Append(std::string& out, char32_t codePoint);
// Removes the last whole code point.
void PopBack(std::string& text);
size_t Length(std::string_view text);

}  // namespace engine::ui::utf8
