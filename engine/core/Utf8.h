#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace spy {

/// The length (1 to 4) of the well-formed UTF-8 sequence that `text` starts with, or 0 if it is
/// empty or starts with anything else: a stray continuation byte, an overlong form, a surrogate,
/// a code point past U+10FFFF or a sequence cut short.
std::size_t Utf8SequenceLength(std::string_view text);

/// Whether all of `text` is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

/// `text` with each byte that is not part of a well-formed UTF-8 sequence written as the four
/// characters "\xhh" (lower-case hex), so stored bytes of any kind can go into JSON and log lines
/// while staying visible; valid text comes back unchanged.
std::string EscapeInvalidUtf8(std::string_view text);

} // namespace spy
