// A Platform that passes every call on to another one. Tests, and the
// installer's unattended mode, derive from it and override only what they
// replace, for example:
//
//   struct Recorder : ForwardingPlatform {
//     int ShowMessage(...) override { boxes.push_back(...); return kIdOk; }
//   };
//   Recorder recorder;
//   ScopedPlatform use(recorder);

#pragma once

#include "platform/platform.h"

namespace veziv {

// Each override below hands its arguments unchanged to the same method of target_ and returns its
// result as is. The class keeps no state of its own, so a subclass that overrides one call leaves
// every other call reaching the target.
class ForwardingPlatform : public Platform {
 public:
  // With no argument, the target is whatever Platform::System() returns at construction. The
  // target is only referred to, so it must outlive this object; passing another ForwardingPlatform
  // builds a chain.
  explicit ForwardingPlatform(Platform& target = Platform::System()) : target_(target) {}

  std::optional<FindEntry> FindFirst(const std::u16string& pattern) override {
    return target_.FindFirst(pattern);
  }
  // PathEntry and WriteNewFile are left to the base, which asks FindFirst
  // and WriteFile: a test that replaces those replaces these too. So are
  // ReadOwnFile (ReadFile) and StartProgram (StartProcess).
  std::optional<std::vector<FindEntry>> FindAll(const std::u16string& pattern) override {
    // FindAll is forwarded on its own rather than built from FindFirst, so a test that replaces
    // only FindFirst still hands the target's full listings to callers such as CollectExeNames.
    return target_.FindAll(pattern);
  }
  bool CreateFolder(const std::u16string& path) override { return target_.CreateFolder(path); }
  bool SetAttributes(const std::u16string& path, std::uint32_t attributes) override {
    return target_.SetAttributes(path, attributes);
  }
  bool RemoveFile(const std::u16string& path) override { return target_.RemoveFile(path); }
  // Default arguments follow the static type of the call. This kAnySize applies only when the call
  // is made through a ForwardingPlatform or a subclass; a call through a Platform& uses the base's
  // own default.
  std::optional<Bytes> ReadFile(const std::u16string& path,
                                std::size_t maxSize = kAnySize) override {
    return target_.ReadFile(path, maxSize);
  }
  bool WriteFile(const std::u16string& path, ByteView data,
                 std::uint64_t lastWriteTime = 0) override {
    return target_.WriteFile(path, data, lastWriteTime);
  }
  bool SetLastWriteTime(const std::u16string& path, std::uint64_t fileTime) override {
    return target_.SetLastWriteTime(path, fileTime);
  }
  std::unique_ptr<LogFile> CreateLog(const std::u16string& path) override {
    return target_.CreateLog(path);
  }
  void ConfineChanges(const std::u16string& folder) override { target_.ConfineChanges(folder); }
  bool IsLink(const std::u16string& path) override { return target_.IsLink(path); }
  bool OnlyAdministratorsWrite(const std::u16string& folder) override {
    return target_.OnlyAdministratorsWrite(folder);
  }
  bool CreateProtectedFolder(const std::u16string& path) override {
    return target_.CreateProtectedFolder(path);
  }
  bool RemoveFolder(const std::u16string& path) override { return target_.RemoveFolder(path); }
  // These three are forwarded separately, so a subclass that overrides one of them must also
  // override the others wherever the code page and the conversions have to agree.
  std::uint32_t AnsiCodePage() override { return target_.AnsiCodePage(); }
  std::string ToAnsi(std::u16string_view text) override { return target_.ToAnsi(text); }
  std::u16string FromAnsi(std::string_view bytes) override { return target_.FromAnsi(bytes); }
  std::u16string CommandLineArguments() override { return target_.CommandLineArguments(); }
  std::u16string EnvironmentEntry(int index) override { return target_.EnvironmentEntry(index); }
  std::u16string SpecialFolder(int csidl) override { return target_.SpecialFolder(csidl); }
  std::uint32_t PlatformId() override { return target_.PlatformId(); }
  std::int32_t IsUserAdmin() override { return target_.IsUserAdmin(); }
  bool ClaimSingleInstance() override { return target_.ClaimSingleInstance(); }
  std::u16string ExecutableFolder() override { return target_.ExecutableFolder(); }
  std::u16string ExecutableBaseName() override { return target_.ExecutableBaseName(); }
  std::uint16_t SystemDefaultLangId() override { return target_.SystemDefaultLangId(); }
  std::u16string LanguageName(std::uint32_t langId) override {
    return target_.LanguageName(langId);
  }
  std::optional<std::vector<ProcessEntry>> ProcessSnapshot() override {
    return target_.ProcessSnapshot();
  }
  // FindProcessByName and CreatePrivateFolder read this id. A subclass that replaces
  // ProcessSnapshot keeps getting the target's id here unless it overrides this as well.
  std::uint32_t CurrentProcessId() override { return target_.CurrentProcessId(); }
  std::uint32_t StartProcess(const std::u16string& commandLine, int windowStyle) override {
    return target_.StartProcess(commandLine, windowStyle);
  }
  bool WaitForProcessEnd(std::uint32_t pid, std::uint32_t timeoutMs) override {
    return target_.WaitForProcessEnd(pid, timeoutMs);
  }
  LocalDate Today() override { return target_.Today(); }
  bool WriteShellLink(const ShellLinkProperties& link) override {
    return target_.WriteShellLink(link);
  }
  // The box's answer is the target's. A subclass that records boxes and shows none must supply an
  // answer itself.
  int ShowMessage(const std::u16string& text, const std::u16string& title,
                  std::uint32_t flags) override {
    return target_.ShowMessage(text, title, flags);
  }
  std::optional<Bytes> Resource(std::u16string_view type, int number) override {
    return target_.Resource(type, number);
  }
  void PlayResourceSound(int number) override { target_.PlayResourceSound(number); }
  void WriteDiagnostic(std::u16string_view line) override { target_.WriteDiagnostic(line); }
  void ProcessPendingMessages() override { target_.ProcessPendingMessages(); }
  // The caller's WindowEvents object is passed on by reference, not copied, so any calls the
  // target makes into it land on the caller's object.
  bool RunWindow(WindowEvents& events) override { return target_.RunWindow(events); }
  std::u16string BrowseForFolder(std::uintptr_t owner, const std::u16string& title,
                                 const std::u16string& initialFolder) override {
    return target_.BrowseForFolder(owner, title, initialFolder);
  }

 protected:
  // The target is held by reference and is never owned or reseated. A reference member deletes the
  // implicit copy assignment, so forwarders can be copy-constructed but not assigned.
  Platform& target_;
};

}  // namespace veziv
