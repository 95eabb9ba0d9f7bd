// Small text, path and file-system routines used everywhere in the installer.
//
// Paths use "\" as separator. Folders are held without a trailing backslash
// and joined as AddBackslash(folder) + name. Every routine takes its
// arguments by value and reports failure in its result; none throws.

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace veziv {

// --- Text buffers and arrays ------------------------------------------------

std::u16string TrimAtNul(const std::u16string& text);
std::u16string NulString(std::int32_t count);
std::u16string NulTerminated(const std::u16string& text);
std::u16string WrapPercent(const std::u16string& name);
std::u16string StripQuotes(const std::u16string& text);
std::u16string AddQuotes(const std::u16string& text);
// CR LF, LF or CR: the line break `text` uses, tested in that order; CR LF
// when it holds none.
std::u16string DetectLineBreak(const std::u16string& text);
std::int32_t ByteArrayUBound(const Bytes& bytes);
std::int32_t StringArrayUBound(const std::vector<std::u16string>& strings);
double UnsignedToDouble(std::int32_t value);
double CombineHighLow(std::int32_t high, std::int32_t low);

// --- Paths ------------------------------------------------------------------

std::u16string StripTrailingBackslashes(const std::u16string& path);
std::u16string AddBackslash(const std::u16string& path);
std::u16string FileNameOf(const std::u16string& path);
std::u16string FolderOf(const std::u16string& path);
bool IsDriveSpec(const std::u16string& text);
// Makes a path without any backslash, or one starting with ".\", absolute
// against the folder of the installer's own executable.
std::u16string ResolveAppPath(const std::u16string& path);

// --- File system ------------------------------------------------------------

// Size of the first entry FindFirstFileA finds for `path`; -1 when none.
double FileSize(const std::u16string& path);
// SetFileAttributesA's result: nonzero on success.
std::int32_t SetAttributes(const std::u16string& path, std::int32_t attributes);
// Clears the attributes, then deletes; nonzero when the file was deleted.
std::int32_t ForceDeleteFile(const std::u16string& path);
bool PathExists(const std::u16string& path, bool AsFolder);
bool CreateFolderTree(const std::u16string& path);

}  // namespace veziv
