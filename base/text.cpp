/*
 * Changes the case of single UTF-16 units by code-point arithmetic, without tables, over ASCII,
 * Latin-1, Latin Extended-A and Cyrillic. The prefix and suffix tests compare the lower-case
 * forms, and the UTF-8 converters replace anything broken with U+FFFD.
 */
#include "base/text.h"

namespace veziv {
namespace {

// Latin Extended-A pairs its letters as upper/lower neighbours, but the pairs
// start on an even code point in two runs and on an odd one in the third.
bool IsUpperExtendedA(char16_t c) {
  // Example: 0x0100 is even in the first run, so upper, with 0x0101 its lower partner; 0x0139 is
  // odd in the second group, so upper. 0x0130, 0x0131, 0x0138, 0x0149, 0x0178 and 0x017F lie in no
  // run.
  if ((c >= 0x0100 && c <= 0x012F) || (c >= 0x0132 && c <= 0x0137) ||
      (c >= 0x014A && c <= 0x0177)) {
    return (c & 1) == 0;
  }
  if ((c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E)) {
    return (c & 1) == 1;
  }
  return false;
}

bool IsLowerExtendedA(char16_t c) {
  if ((c >= 0x0100 && c <= 0x012F) || (c >= 0x0132 && c <= 0x0137) ||
      (c >= 0x014A && c <= 0x0177)) {
    return (c & 1) == 1;
  }
  if ((c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E)) {
    return (c & 1) == 0;
  }
  return false;
}

// Cyrillic letters beyond the basic alphabet pair as even (upper) / odd
// (lower) neighbours, except U+04C1..U+04CE where the upper letter is odd.
bool IsPairedCyrillic(char16_t c) {
  // 0x0482 to 0x0489 and 0x04C0 to 0x04CF are left out; the latter is handled apart because its
  // pairs start odd.
  return (c >= 0x0460 && c <= 0x0481) || (c >= 0x048A && c <= 0x04BF) ||
         (c >= 0x04D0 && c <= 0x052F);
}

}  // namespace

char16_t FoldCase(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x0100 && c <= 0x017F) {
    // 0x0178 pairs with 0x00FF, outside the neighbour pattern, so it is checked before the runs.
    if (c == 0x0178) return 0x00FF;
    if (IsUpperExtendedA(c)) return static_cast<char16_t>(c + 1);
    return c;
  }
  // The basic alphabet moves by 0x20, while 0x0400 to 0x040F move by 0x50, so 0x0401 gives 0x0451.
  if (c >= 0x0410 && c <= 0x042F) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x0400 && c <= 0x040F) return static_cast<char16_t>(c + 0x50);
  if (IsPairedCyrillic(c)) return (c & 1) == 0 ? static_cast<char16_t>(c + 1) : c;
  if (c == 0x04C0) return 0x04CF;
  if (c >= 0x04C1 && c <= 0x04CE) return (c & 1) == 1 ? static_cast<char16_t>(c + 1) : c;
  return c;
}

char16_t UpperCase(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  if (c == 0x00FF) return 0x0178;
  if (c >= 0x0100 && c <= 0x017F) {
    if (IsLowerExtendedA(c)) return static_cast<char16_t>(c - 1);
    return c;
  }
  if (c >= 0x0430 && c <= 0x044F) return static_cast<char16_t>(c - 0x20);
  if (c >= 0x0450 && c <= 0x045F) return static_cast<char16_t>(c - 0x50);
  if (IsPairedCyrillic(c)) return (c & 1) == 1 ? static_cast<char16_t>(c - 1) : c;
  if (c == 0x04CF) return 0x04C0;
  if (c >= 0x04C1 && c <= 0x04CE) return (c & 1) == 0 ? static_cast<char16_t>(c - 1) : c;
  return c;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // Folding is per unit, so surrogates and units outside the folded ranges must match exactly;
    // an empty prefix always matches.
    if (FoldCase(text[i]) != FoldCase(prefix[i])) return false;
  }
  return true;
}

bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix) {
  if (suffix.size() > text.size()) return false;
  return StartsWithNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::u16string TrimSpaces(std::u16string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && text[begin] == u' ') ++begin;
  while (end > begin && text[end - 1] == u' ') --end;
  return std::u16string(text.substr(begin, end - begin));
}

std::u16string FromUtf8(std::string_view utf8) {
  std::u16string out;
  // Each byte gives at most one unit and a four-byte sequence gives two, so the output never
  // exceeds utf8.size().
  out.reserve(utf8.size());
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
  while (i < n) {
    const unsigned char b0 = byte(i);
    char32_t cp = 0xFFFD;
    std::size_t len = 1;
    std::size_t need = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      need = 1, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      need = 2, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      need = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
      // 0xC0 and 0xC1 could only start overlong forms and 0xF5 and above start no valid sequence,
      // so they, like a stray continuation byte, give one replacement for one byte.
      cp = 0xFFFD;
    }
    if (need > 0) {
      std::size_t k = 1;
      while (k <= need && i + k < n && (byte(i + k) & 0xC0) == 0x80) {
        cp = (cp << 6) | (byte(i + k) & 0x3F);
        ++k;
      }
      // Example: E0 80 80 is complete but decodes to 0, below min 0x800, so all three bytes give
      // one replacement; ED A0 80 decodes to 0xD800 and is rejected as a surrogate.
      if (k <= need || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        // A broken sequence costs one replacement character; decoding
        // resumes at the first byte that did not belong to it.
        cp = 0xFFFD;
        len = k;
      } else {
        len = need + 1;
      }
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Example: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and i skips the low
      // half.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace veziv
