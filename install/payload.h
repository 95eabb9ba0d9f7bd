// The installer payload: what lies behind the executable image of the
// installer's own file.
//
//   [image, m >= 15000 bytes] "XXQV_!" [gzip member, bytes 0..255 XOR 0xC7]
//   0x1E 0x1E 0x1E 0x1E [ignored]
//
// ReadPayload finds the first marker at or after offset 15000, copies
// everything behind it out of the file image in one move, releases the
// image, cuts at the first run of four 0x1E bytes (searched from index 12)
// and unscrambles the first 256 bytes in place: never more than two copies of
// the file are held at once.
//
// The marker is kept as a 16-bit string and turned into bytes only at the
// call, so that the installer's own image never holds its six bytes in
// sequence and cannot be mistaken for a payload.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace veziv {

inline constexpr std::u16string_view kPayloadMarker = u"XXQV_!";
// Four characters of code 0x1E end the stored member.
inline constexpr std::u16string_view kPayloadTrailer = u"\x1E\x1E\x1E\x1E";
// The marker is searched from here on; the image in front is never read.
inline constexpr std::int32_t kPayloadSearchStart = 15000;
// The trailer is searched from here on inside the stored member.
inline constexpr std::int32_t kTrailerSearchStart = 12;
// The largest installer file that is read at all (30 MiB).
inline constexpr std::int32_t kMaxInstallerSize = 31457280;
// Bytes 0..kScrambledLength-1 of the member are stored XORed with kScrambleKey.
inline constexpr std::int32_t kScrambledLength = 256;
inline constexpr std::uint8_t kScrambleKey = 0xC7;

// Reads the whole file at `path` into `bytes` and returns the number of bytes
// read (0 for a missing, unreadable, empty or too large file; nothing is
// reported). The file's attributes are cleared first, even when it is then
// found too large. With Resize false nothing is read.
std::int32_t LoadFile(const std::u16string& path, Bytes& bytes, bool Resize, std::int32_t MaxSize);

// Index of the first occurrence of `Pattern`'s ANSI bytes in `data` at or
// after `StartIndex`; -1 when there is none. Patterns have 1 to 255
// characters (the counters are 8-bit); any other pattern finds nothing.
std::int32_t FindBytes(std::u16string_view Pattern, const Bytes& data, std::int32_t StartIndex);

// Cuts `payload` before the first run of four 0x1E bytes at index 12 or
// later, dropping the run and everything behind it. False, and the payload
// unchanged, when there is no such run.
bool CutAtTrailer(Bytes& payload);

// The gzip member stored in the installer file at `SelfPath`, cut and
// unscrambled. False, with `member` empty, when the file cannot be read or
// is too large, holds no marker at or after 15000, has 257 or fewer bytes
// after the marker, lacks the trailer, or leaves fewer than 256 bytes to
// unscramble.
bool ReadPayload(const std::u16string& SelfPath, Bytes& member);

// ReadPayload of the installer's own file, as the installation reads it:
// the file is read through Platform::ReadOwnFile, on Windows the handle held
// since the process started, which nobody may write, rename or delete
// meanwhile, so the payload installed is that of the file the user started,
// whatever `SelfPath` names by now. The attributes of `SelfPath` are cleared
// as LoadFile clears them.
bool ReadOwnPayload(const std::u16string& SelfPath, Bytes& member);

}  // namespace veziv
