// Shortcut files in the Shell Link Binary File Format ([MS-SHLLINK]),
// composed the way the Windows shell link object stores a link to a local
// file through its ANSI interface:
//
//   ShellLinkHeader       76 bytes: flags, the target's attributes, times
//                         and size, icon index, show command
//   LinkTargetIDList      My Computer, the drive ("C:\"), then one
//                         file-system item per name of the path; each item
//                         carries the name in the code page and, in its
//                         0xBEEF0004 extension block (version 3, as Windows
//                         XP writes it), in UTF-16
//   LinkInfo              a VolumeID (fixed drive) and the whole path as the
//                         local base path, with an empty common suffix
//   StringData            description, working folder, arguments and icon
//                         location, each present only when not empty, as
//                         counted strings in the ANSI code page
//   ExtraData             the terminal block alone
//
// The Windows shell resolves the target from the ID list, Wine and most
// readers from the local base path; both name the same file. Nothing here
// touches the file system: the back end looks the target up and passes
// what it found.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace veziv::posix {

// A FAT date and time (local time): date in the high word, time in the low.
struct DosDateTime {
  std::uint16_t date = 0;
  std::uint16_t time = 0;
};

// What the file system says about one name of the target's path.
struct LinkItemFacts {
  bool folder = false;
  std::uint32_t attributes = 0;  // Windows attribute bits
  std::uint64_t size = 0;
  // FILETIME values (UTC) for the header and FAT values for the ID list.
  std::uint64_t creationTime = 0;
  std::uint64_t accessTime = 0;
  std::uint64_t writeTime = 0;
  DosDateTime creation;
  DosDateTime access;
  DosDateTime write;
};

// One name of the target's path below the drive's root.
struct LinkItem {
  std::u16string name;                 // as the shell reads it back from the code page
  std::string ansiName;                // in the ANSI code page
  std::optional<LinkItemFacts> facts;  // nullopt: there is no such file yet
};

// A target path taken apart: "c:/A/./b\..\x.exe" gives drive 'C' and the
// names A and x.exe.
struct LinkTargetPath {
  char16_t drive = 0;  // upper case
  std::vector<std::u16string> names;
  // "C:\A\x.exe": the normalised path the link's information names.
  std::u16string path;
};

// Nullopt for anything but a path that starts with a drive letter and a
// colon: UNC and relative paths cannot be told in a local link.
std::optional<LinkTargetPath> ParseLinkTarget(std::u16string_view target);

// Everything a shortcut file holds; strings are ANSI bytes.
struct ShellLinkContent {
  char16_t drive = u'C';
  std::vector<LinkItem> items;
  std::string localPath;  // the target's whole path
  std::string workingFolder;
  std::string arguments;
  std::string description;
  std::string iconFile;
  std::int32_t iconIndex = 0;
  std::int32_t showCommand = 1;
};

// The file's bytes; nullopt when a part exceeds what the format can count
// (a string of more than 65535 bytes, an ID list of more than 65535 bytes).
std::optional<Bytes> ComposeShellLink(const ShellLinkContent& link);

// Offsets of the header's fields, for readers of the bytes.
inline constexpr std::size_t kShellLinkHeaderSize = 0x4C;
inline constexpr std::size_t kShellLinkShowCommandOffset = 0x3C;

}  // namespace veziv::posix
