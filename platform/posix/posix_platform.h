// The POSIX stand-in for the Windows services the installer uses.
//
// One class, as the interface wants it, with its services kept apart the way
// LLVM keeps its Unix support apart: each file below holds one of them.
//
//   file_system.cpp       files, folders, attributes, times
//   locale.cpp            the system language and the ANSI code page
//   processes.cpp         this process, starting and watching others, /proc
//   windows_command_line  a command line split into arguments, for the above
//   special_folders.cpp   where Wine puts the shell's folders
//   message_boxes.cpp     boxes and diagnostics as lines on standard error
//   instance_lock.cpp     one installer at a time
//   posix_platform.cpp    the rest, and the one instance of the class
//
// Paths go through host_paths (a Wine-style prefix), text through
// code_pages.

#pragma once

#include <string>

#include "platform/platform.h"
#include "platform/posix/no_follow.h"
#include "platform/posix/own_file.h"

namespace veziv::posix {

class PosixPlatform final : public Platform {
 public:
  // file_system.cpp
  std::optional<FindEntry> FindFirst(const std::u16string& pattern) override;
  std::optional<std::vector<FindEntry>> FindAll(const std::u16string& pattern) override;
  bool CreateFolder(const std::u16string& path) override;
  bool SetAttributes(const std::u16string& path, std::uint32_t attributes) override;
  bool RemoveFile(const std::u16string& path) override;
  std::optional<Bytes> ReadFile(const std::u16string& path,
                                std::size_t maxSize = kAnySize) override;
  bool WriteFile(const std::u16string& path, ByteView data,
                 std::uint64_t lastWriteTime = 0) override;
  bool SetLastWriteTime(const std::u16string& path, std::uint64_t fileTime) override;
  std::optional<Bytes> ReadOwnFile(const std::u16string& path, std::size_t maxSize) override;
  std::unique_ptr<LogFile> CreateLog(const std::u16string& path) override;
  void ConfineChanges(const std::u16string& folder) override;
  bool IsLink(const std::u16string& path) override;
  bool OnlyAdministratorsWrite(const std::u16string& folder) override;
  bool CreateProtectedFolder(const std::u16string& path) override;
  bool RemoveFolder(const std::u16string& path) override;

  // locale.cpp
  std::uint32_t AnsiCodePage() override;
  std::string ToAnsi(std::u16string_view text) override;
  std::u16string FromAnsi(std::string_view bytes) override;
  std::uint16_t SystemDefaultLangId() override;
  std::u16string LanguageName(std::uint32_t langId) override;

  // processes.cpp
  std::u16string CommandLineArguments() override;
  std::u16string EnvironmentEntry(int index) override;
  std::u16string ExecutableFolder() override;
  std::u16string ExecutableBaseName() override;
  std::optional<std::vector<ProcessEntry>> ProcessSnapshot() override;
  std::uint32_t CurrentProcessId() override;
  std::uint32_t StartProcess(const std::u16string& commandLine, int windowStyle) override;
  bool WaitForProcessEnd(std::uint32_t pid, std::uint32_t timeoutMs) override;

  // special_folders.cpp
  std::u16string SpecialFolder(int csidl) override;

  // message_boxes.cpp
  int ShowMessage(const std::u16string& text, const std::u16string& title,
                  std::uint32_t flags) override;
  void WriteDiagnostic(std::u16string_view line) override;

  // instance_lock.cpp
  bool ClaimSingleInstance() override;

  // posix_platform.cpp
  std::uint32_t PlatformId() override;
  std::int32_t IsUserAdmin() override;
  LocalDate Today() override;
  bool WriteShellLink(const ShellLinkProperties& link) override;
  std::optional<Bytes> Resource(std::u16string_view type, int number) override;
  void PlayResourceSound(int number) override;
  void ProcessPendingMessages() override;
  bool RunWindow(WindowEvents& events) override;
  std::u16string BrowseForFolder(std::uintptr_t owner, const std::u16string& title,
                                 const std::u16string& initialFolder) override;

 private:
  std::uint32_t codePage_ = 0;
  int instanceLock_ = -1;
  int ownFile_ = OpenOwnFile();  // held to the end of the process
  Confinement confinement_;
};

// The last component of a host path.
inline std::string HostBaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace veziv::posix
