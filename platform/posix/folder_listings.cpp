#include "platform/posix/folder_listings.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/text.h"

namespace veziv::posix {
namespace {

// An installer writes into a handful of folders at a time.
constexpr std::size_t kMaxListings = 8;

constexpr std::uint32_t kWatchedEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;

std::u16string FoldedKey(std::string_view utf8) {
  std::u16string key = FromUtf8(utf8);
  for (char16_t& c : key) c = FoldCase(c);
  return key;
}

// Folded name -> the folder's spellings of it, in the folder's order.
using Names = std::unordered_map<std::u16string, std::vector<std::string>>;

void AddName(Names& names, std::string name) {
  std::vector<std::string>& spellings = names[FoldedKey(name)];
  if (std::find(spellings.begin(), spellings.end(), name) == spellings.end()) {
    spellings.push_back(std::move(name));
  }
}

void RemoveName(Names& names, const std::string& name) {
  const auto it = names.find(FoldedKey(name));
  if (it == names.end()) return;
  std::erase(it->second, name);
  if (it->second.empty()) names.erase(it);
}

// Every entry of the open folder `fd`, which this closes.
std::optional<Names> ReadNames(int fd) {
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return std::nullopt;
  }
  Names names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") AddName(names, std::string(name));
  }
  ::closedir(dir);
  return names;
}

// File systems whose every change passes through this kernel, where a watch
// therefore misses nothing. Network file systems change under it unseen.
bool IsLocalFileSystem(int fd) {
  struct statfs fs;
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<std::uint32_t>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case TMPFS_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

class Listings {
 public:
  std::optional<std::string> Find(const std::string& folder, const struct stat& identity,
                                  std::string_view name) {
    const std::u16string key = FoldedKey(name);
    if (Watching()) {
      ApplyEvents();
      const auto cached = std::find_if(listings_.begin(), listings_.end(), [&](const Listing& l) {
        return l.device == identity.st_dev && l.inode == identity.st_ino;
      });
      if (cached != listings_.end()) {
        cached->lastUse = ++clock_;
        const auto it = cached->names.find(key);
        if (it == cached->names.end()) return std::nullopt;
        // A listing that names an entry no longer there has missed a
        // change; it is read again rather than trusted.
        if (Exists(folder + "/" + it->second.front())) return it->second.front();
        Forget(cached, true);
      }
    }

    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat opened;
    int watch = -1;
    if (inotify_ >= 0 && ::fstat(fd, &opened) == 0 && IsLocalFileSystem(fd)) {
      // The watch goes on the very folder opened (not on whatever the path
      // names by now), and before the folder is read: a change made while it
      // is read is then reported too, and applying it again does no harm.
      const std::string self = "/proc/self/fd/" + std::to_string(fd);
      watch = ::inotify_add_watch(inotify_, self.c_str(), kWatchedEvents);
    }
    std::optional<Names> names = ReadNames(fd);
    if (!names) {
      if (watch >= 0) Unwatch(watch);
      return std::nullopt;
    }
    std::optional<std::string> found;
    if (const auto it = names->find(key); it != names->end()) found = it->second.front();
    if (watch >= 0) Keep(Listing{opened.st_dev, opened.st_ino, watch, ++clock_, std::move(*names)});
    return found;
  }

 private:
  struct Listing {
    dev_t device;
    ino_t inode;
    int watch;
    std::uint64_t lastUse;
    Names names;
  };

  // Whether listings can be kept; sets up the watches on first use, and
  // again in a forked child. A child shares its parent's queue of reports
  // through the inherited descriptor: reading it there would steal them
  // from the parent, whose listings would then miss those changes. The
  // process id tells a child apart without a fork handler; programs started
  // through posix_spawn never run this code before their exec.
  bool Watching() {
    const pid_t self = ::getpid();
    if (owner_ != self) {
      if (inotify_ >= 0) ::close(inotify_);
      listings_.clear();
      owner_ = self;
      inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    }
    return inotify_ >= 0;
  }

  void ApplyEvents() {
    alignas(inotify_event) char buffer[16384];
    while (true) {
      const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // Nothing left to report, or reports lost: then nothing is trusted.
        if (n == 0 || errno != EAGAIN) ForgetAll();
        return;
      }
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        Apply(*event);
      }
    }
  }

  void Apply(const inotify_event& event) {
    if ((event.mask & IN_Q_OVERFLOW) != 0) {
      ForgetAll();
      return;
    }
    const auto listing = std::find_if(listings_.begin(), listings_.end(),
                                      [&](const Listing& l) { return l.watch == event.wd; });
    if (listing == listings_.end()) return;
    if ((event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_UNMOUNT)) != 0) {
      Forget(listing, false);  // the kernel ends the watch itself
      return;
    }
    if (event.len == 0) return;
    std::string name = event.name;
    if ((event.mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
      AddName(listing->names, std::move(name));
    } else if ((event.mask & (IN_DELETE | IN_MOVED_FROM)) != 0) {
      RemoveName(listing->names, name);
    }
  }

  void Keep(Listing listing) {
    // A folder reached by another path may already be watched: the kernel
    // then hands out the same watch, and the new listing replaces the old.
    const auto same = std::find_if(listings_.begin(), listings_.end(),
                                   [&](const Listing& l) { return l.watch == listing.watch; });
    if (same != listings_.end()) {
      Forget(same, false);
    } else if (listings_.size() >= kMaxListings) {
      Forget(std::min_element(
                 listings_.begin(), listings_.end(),
                 [](const Listing& a, const Listing& b) { return a.lastUse < b.lastUse; }),
             true);
    }
    listings_.push_back(std::move(listing));
  }

  void Forget(std::vector<Listing>::iterator listing, bool unwatch) {
    if (unwatch) Unwatch(listing->watch);
    listings_.erase(listing);
  }

  void ForgetAll() {
    for (const Listing& listing : listings_) Unwatch(listing.watch);
    listings_.clear();
  }

  void Unwatch(int watch) { ::inotify_rm_watch(inotify_, watch); }

  int inotify_ = -1;
  pid_t owner_ = 0;  // the process that made inotify_; none yet
  std::uint64_t clock_ = 0;
  std::vector<Listing> listings_;
};

constinit Listings listings;

}  // namespace

std::optional<std::string> FindEntryNoCase(const std::string& folder, const struct stat& identity,
                                           std::string_view name) {
  return listings.Find(folder, identity, name);
}

}  // namespace veziv::posix
