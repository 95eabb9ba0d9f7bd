// Windows paths over a Unix file system, laid out the way Wine lays out a
// prefix.
//
// A drive letter names the host folder that $WINEPREFIX/dosdevices/x: links
// to (the prefix defaults to ~/.wine). C: falls back to the prefix's drive_c
// and Z: to the host root when the prefix has no such link, so every host
// folder has a Windows path even without a prefix. Both "\" and "/" separate
// components; "." and ".." are resolved lexically, as Windows does before it
// touches the disk. A component that does not exist with its exact case is
// matched without regard to case, as Windows file systems would match it.
// UNC paths (\\server\share) name nothing here, nor do paths of MAX_PATH
// (260) characters or more, which the ANSI entry points refuse.

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veziv::posix {

// The Wine prefix in force: $WINEPREFIX, else $HOME/.wine.
std::string WinePrefix();

// The host path that `windowsPath` names; nullopt for UNC paths, unknown
// drives and malformed paths. The last component need not exist.
// `isRoot`, when given, tells whether the path names a drive's root itself.
std::optional<std::string> ToHostPath(std::u16string_view windowsPath, bool* isRoot = nullptr);

// The Windows path of an absolute host path: C:\... inside the prefix's
// drive_c, Z:\... everywhere else.
std::u16string ToWindowsPath(const std::string& hostPath);

// Windows wildcard matching of one name, without regard to case: "*" and
// "?", with "*.*" matching every name and a trailing "." matching names
// without an extension.
bool MatchesWildcard(std::u16string_view pattern, std::u16string_view name);

}  // namespace veziv::posix
