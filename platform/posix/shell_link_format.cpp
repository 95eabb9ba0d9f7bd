#include "platform/posix/shell_link_format.h"

#include <limits>

namespace veziv::posix {
namespace {

// LinkFlags.
constexpr std::uint32_t kHasLinkTargetIdList = 0x01;
constexpr std::uint32_t kHasLinkInfo = 0x02;
constexpr std::uint32_t kHasName = 0x04;
constexpr std::uint32_t kHasWorkingDir = 0x10;
constexpr std::uint32_t kHasArguments = 0x20;
constexpr std::uint32_t kHasIconLocation = 0x40;

// CLSID_ShellLink {00021401-0000-0000-C000-000000000046} as stored.
constexpr std::uint8_t kShellLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                              0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// CLSID of My Computer {20D04FE0-3AEA-1069-A2D8-08002B30309D} as stored.
constexpr std::uint8_t kMyComputerClsid[16] = {0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10,
                                               0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};

// Shell item types: a root folder named by CLSID, a drive, and a
// file-system folder or file (0x30 | 0x01 folder | 0x02 file).
constexpr std::uint8_t kRootFolderItem = 0x1F;
constexpr std::uint8_t kMyComputerSortIndex = 0x50;
constexpr std::uint8_t kDriveItem = 0x2F;
constexpr std::uint8_t kFolderItem = 0x31;
constexpr std::uint8_t kFileItem = 0x32;
// The drive item's name field: "C:\" padded with NULs, as the shell sizes it.
constexpr std::size_t kDriveNameField = 22;

// The file-system item's extension block that holds the long name.
constexpr std::uint32_t kFileEntryExtension = 0xBEEF0004;
constexpr std::uint16_t kFileEntryExtensionVersion = 3;
// Version 3's identifier field, as Windows XP writes it.
constexpr std::uint16_t kFileEntryExtensionIdentifier = 0x14;

// LinkInfo with a VolumeID and a local base path.
constexpr std::uint32_t kLinkInfoHeaderSize = 0x1C;
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x01;
constexpr std::uint32_t kVolumeIdHeaderSize = 0x10;
constexpr std::uint32_t kDriveFixed = 3;

class Writer {
 public:
  explicit Writer(Bytes& out) : out_(out) {}
  void U8(std::uint8_t v) { out_.push_back(v); }
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v));
    U16(static_cast<std::uint16_t>(v >> 16));
  }
  void U64(std::uint64_t v) {
    U32(static_cast<std::uint32_t>(v));
    U32(static_cast<std::uint32_t>(v >> 32));
  }
  void Raw(const std::uint8_t* data, std::size_t size) {
    out_.insert(out_.end(), data, data + size);
  }
  void Text(std::string_view bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
  void CString(std::string_view bytes) {
    Text(bytes);
    U8(0);
  }
  void Zeros(std::size_t count) { out_.insert(out_.end(), count, 0); }
  std::size_t Size() const { return out_.size(); }
  // Overwrites a 16- or 32-bit field written earlier.
  void Patch16(std::size_t at, std::uint16_t v) {
    out_[at] = static_cast<std::uint8_t>(v);
    out_[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  void Patch32(std::size_t at, std::uint32_t v) {
    Patch16(at, static_cast<std::uint16_t>(v));
    Patch16(at + 2, static_cast<std::uint16_t>(v >> 16));
  }

 private:
  Bytes& out_;
};

bool IsSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

// One file-system item: the fixed part, the name in the code page (padded
// so that the extension block starts on an even offset), then the
// extension block with the name in UTF-16 and, last, the block's offset.
Bytes FileSystemItem(const LinkItem& item, bool isLast) {
  const LinkItemFacts facts = item.facts.value_or(LinkItemFacts{});
  // A name that does not exist yet is a folder on the way and a file at
  // the end, as the shell assumes for a path it cannot look up.
  const bool folder = item.facts ? facts.folder : !isLast;

  Bytes data;
  Writer w(data);
  w.U16(0);  // size, patched below
  w.U8(folder ? kFolderItem : kFileItem);
  w.U8(0);
  w.U32(folder || facts.size > std::numeric_limits<std::uint32_t>::max()
            ? 0
            : static_cast<std::uint32_t>(facts.size));
  w.U16(facts.write.date);
  w.U16(facts.write.time);
  w.U16(static_cast<std::uint16_t>(facts.attributes));
  w.CString(item.ansiName);
  if (w.Size() % 2 != 0) w.U8(0);

  const std::size_t extension = w.Size();
  w.U16(0);  // size, patched below
  w.U16(kFileEntryExtensionVersion);
  w.U32(kFileEntryExtension);
  w.U16(facts.creation.date);
  w.U16(facts.creation.time);
  w.U16(facts.access.date);
  w.U16(facts.access.time);
  w.U16(kFileEntryExtensionIdentifier);
  w.U16(0);  // no localised name follows the long name
  for (char16_t c : item.name) w.U16(c);
  w.U16(0);
  w.U16(static_cast<std::uint16_t>(extension));
  w.Patch16(extension, static_cast<std::uint16_t>(w.Size() - extension));
  w.Patch16(0, static_cast<std::uint16_t>(w.Size()));
  return data;
}

std::optional<Bytes> IdList(const ShellLinkContent& link) {
  Bytes items;
  Writer w(items);

  w.U16(2 + 2 + sizeof kMyComputerClsid);
  w.U8(kRootFolderItem);
  w.U8(kMyComputerSortIndex);
  w.Raw(kMyComputerClsid, sizeof kMyComputerClsid);

  w.U16(2 + 1 + kDriveNameField);
  w.U8(kDriveItem);
  const std::size_t driveName = w.Size();
  w.U8(static_cast<std::uint8_t>(link.drive));
  w.Text(":\\");
  w.Zeros(kDriveNameField - (w.Size() - driveName));

  for (std::size_t i = 0; i < link.items.size(); ++i) {
    const Bytes item = FileSystemItem(link.items[i], i + 1 == link.items.size());
    // An item's size is counted in 16 bits, and so is the whole list.
    if (item.size() > 0xFFFF) return std::nullopt;
    w.Raw(item.data(), item.size());
  }
  w.U16(0);  // the terminal item
  if (items.size() > 0xFFFF) return std::nullopt;
  return items;
}

Bytes LinkInfo(const ShellLinkContent& link) {
  Bytes info;
  Writer w(info);
  const std::uint32_t volumeIdSize = kVolumeIdHeaderSize + 1;  // empty label
  const std::uint32_t localBasePath = kLinkInfoHeaderSize + volumeIdSize;
  const std::uint32_t commonPathSuffix =
      localBasePath + static_cast<std::uint32_t>(link.localPath.size()) + 1;
  w.U32(commonPathSuffix + 1);  // total size
  w.U32(kLinkInfoHeaderSize);
  w.U32(kVolumeIdAndLocalBasePath);
  w.U32(kLinkInfoHeaderSize);  // VolumeID right after the header
  w.U32(localBasePath);
  w.U32(0);  // no network share
  w.U32(commonPathSuffix);

  w.U32(volumeIdSize);
  w.U32(kDriveFixed);
  w.U32(0);  // serial number: unknown here, and only used to track moves
  w.U32(kVolumeIdHeaderSize);
  w.U8(0);  // label

  // The whole path is the base; the suffix stays empty.
  w.CString(link.localPath);
  w.U8(0);
  return info;
}

bool CountedString(Writer& w, const std::string& text) {
  if (text.size() > 0xFFFF) return false;
  w.U16(static_cast<std::uint16_t>(text.size()));
  w.Text(text);
  return true;
}

}  // namespace

std::optional<LinkTargetPath> ParseLinkTarget(std::u16string_view target) {
  if (target.size() < 2 || target[1] != u':') return std::nullopt;
  char16_t drive = target[0];
  if (drive >= u'a' && drive <= u'z') drive = static_cast<char16_t>(drive - u'a' + u'A');
  if (drive < u'A' || drive > u'Z') return std::nullopt;

  LinkTargetPath path;
  path.drive = drive;
  // The full path as the shell makes it before it stores anything:
  // separators unified, "." and ".." resolved, trailing dots and blanks of
  // each name dropped ("C:x" counts from the drive's root).
  std::size_t pos = 2;
  while (pos <= target.size()) {
    std::size_t end = pos;
    while (end < target.size() && !IsSeparator(target[end])) ++end;
    std::u16string_view part = target.substr(pos, end - pos);
    pos = end + 1;
    if (part == u"..") {
      if (!path.names.empty()) path.names.pop_back();
      continue;
    }
    while (!part.empty() && part != u"." && (part.back() == u'.' || part.back() == u' ')) {
      part.remove_suffix(1);
    }
    if (part.empty() || part == u".") continue;
    path.names.emplace_back(part);
  }
  path.path = std::u16string{drive, u':', u'\\'};
  for (std::size_t i = 0; i < path.names.size(); ++i) {
    if (i > 0) path.path += u'\\';
    path.path += path.names[i];
  }
  return path;
}

std::optional<Bytes> ComposeShellLink(const ShellLinkContent& link) {
  const std::optional<Bytes> idList = IdList(link);
  if (!idList) return std::nullopt;

  // The header describes the target itself; a drive's root is a folder.
  LinkItemFacts target;
  if (link.items.empty()) {
    target.folder = true;
    target.attributes = kAttrDirectory;
  } else if (link.items.back().facts) {
    target = *link.items.back().facts;
  }

  std::uint32_t flags = kHasLinkTargetIdList | kHasLinkInfo;
  if (!link.description.empty()) flags |= kHasName;
  if (!link.workingFolder.empty()) flags |= kHasWorkingDir;
  if (!link.arguments.empty()) flags |= kHasArguments;
  if (!link.iconFile.empty()) flags |= kHasIconLocation;

  Bytes file;
  Writer w(file);
  w.U32(kShellLinkHeaderSize);
  w.Raw(kShellLinkClsid, sizeof kShellLinkClsid);
  w.U32(flags);
  w.U32(target.attributes);
  w.U64(target.creationTime);
  w.U64(target.accessTime);
  w.U64(target.writeTime);
  w.U32(target.folder || target.size > std::numeric_limits<std::uint32_t>::max()
            ? 0
            : static_cast<std::uint32_t>(target.size));
  w.U32(static_cast<std::uint32_t>(link.iconIndex));
  w.U32(static_cast<std::uint32_t>(link.showCommand));
  w.U16(0);  // no hot key
  w.Zeros(2 + 4 + 4);

  w.U16(static_cast<std::uint16_t>(idList->size()));
  w.Raw(idList->data(), idList->size());
  const Bytes info = LinkInfo(link);
  w.Raw(info.data(), info.size());

  // StringData in the order the format fixes.
  for (const std::string* text :
       {&link.description, &link.workingFolder, &link.arguments, &link.iconFile}) {
    if (!text->empty() && !CountedString(w, *text)) return std::nullopt;
  }
  w.U32(0);  // ExtraData: the terminal block
  return file;
}

}  // namespace veziv::posix
