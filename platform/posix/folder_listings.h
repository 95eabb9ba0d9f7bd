// Case-insensitive lookup of a name in a host folder.
//
// Extracting a file set asks for many names that do not exist yet, one after
// another, in the same few folders; reading the whole folder for each makes
// filling a folder quadratic. So the listings of the folders searched last
// are kept, each with an inotify watch that reports every entry created,
// deleted or renamed there by anyone, and the reports are applied before a
// listing is used. Modification times could not do this job: they come from
// a clock that ticks every few milliseconds, so a change made in the same
// tick as the previous one goes unseen. Listings are kept only on local file
// systems, where a watch sees every change; without inotify every lookup
// reads the folder. The listings are the process's own and unguarded: the
// installer reaches its platform from one thread only.

#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

namespace veziv::posix {

// The entry of the host folder `folder` whose name equals `name` without
// regard to case, as the folder spells it; of several such, the first the
// folder lists. nullopt when there is none or the folder cannot be read.
// `identity` is the folder's stat(), taken by the caller just before.
std::optional<std::string> FindEntryNoCase(const std::string& folder, const struct stat& identity,
                                           std::string_view name);

}  // namespace veziv::posix
