// Changes confined to the installation folder: nothing below it is changed
// through a symbolic link.
//
// The installer runs with the rights of whoever started it, and the folder
// may be one that others can write to: a link placed there in advance
// ("docs" -> a folder elsewhere) would otherwise carry its writes, attribute
// and time changes out of the folder. Each component below the folder is
// looked at without following it, the last one included, and files are
// opened with O_NOFOLLOW; the folder itself and what lies above it are taken
// as they are (the installation refuses a folder that is itself a link).

#pragma once

#include <sys/types.h>

#include <string>
#include <utility>

namespace veziv::posix {

class Confinement {
 public:
  // The Windows path of the folder; empty confines nothing.
  void Set(std::u16string folder) { folder_ = std::move(folder); }

  // Whether `host` lies below the folder (the folder itself does not).
  bool Covers(const std::string& host) const;
  // Whether a change at `host` is to be refused: it lies below the folder
  // and a component between the folder and `host`, `host` included, is a
  // symbolic link. A component that does not exist ends the look.
  bool Refuses(const std::string& host) const;
  // Whether a folder made at `host` gets the closed mode: it is the folder,
  // on the way to it or below it.
  bool Closes(const std::string& host) const;

 private:
  std::string HostFolder() const;
  std::u16string folder_;
};

// The mode of a folder only its owner may change, the stand-in here for the
// access rules of the Program Files folder.
inline constexpr mode_t kClosedFolderMode = 0755;

// lstat's answer: `host` itself is a symbolic link.
bool IsSymbolicLink(const std::string& host);
// No one but the owner, who is this user or root, can write into `host`,
// which is a folder and not a link.
bool OnlyOwnerWrites(const std::string& host);
// mkdir with the closed mode; false where anything is already there.
bool MakeClosedFolder(const std::string& host);

}  // namespace veziv::posix
