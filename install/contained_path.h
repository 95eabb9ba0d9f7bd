// Which names from a payload may reach the file system: the rules that keep
// what an installer carries inside the installation folder, shared by the
// installer and the packer.
//
// Names come from files anyone can alter (the payload, the link command
// file), and the installer writes with administrator rights: a name that
// climbs out with "..", starts at a drive, a root or a server, or names a
// device would let that file write or open anything on the system.

#pragma once

#include <string_view>

namespace veziv {

// True for a name that stays below the folder it is joined to: not absolute
// (no leading "\" or "/"), no drive or stream colon anywhere, and no
// component made of dots and spaces only that holds two or more dots (".."
// and the forms Windows reads as "..").
bool IsContainedName(std::u16string_view name);

// True for a component Windows takes for a device whatever folder it is in:
// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9 and LPT0-9 (the superscript
// digits 1-3 too), in any letter case, with or without an extension, blanks
// before the first dot dropped.
bool IsDeviceName(std::u16string_view component);

// True when any component of `name` (split at "\" and "/") is a device name.
bool HasDeviceName(std::u16string_view name);

// True for the file a link command may point to: a contained name with
// backslashes as its only separator and no device in it.
bool IsContainedLinkTarget(std::u16string_view name);

// True for a plain file name: no folder, drive or stream, none of the
// characters Windows file names cannot hold, not "." or "..", no device.
bool IsPlainFileName(std::u16string_view name);

}  // namespace veziv
