// Unattended mode: an installation that nobody watches.
//
// "/q" (or "-q", any case) among the words before "d=" asks for it; the
// command-line grammar of silent mode and the target folder does not see
// it, so "/s /q d="C:\X"" installs silently into C:\X as "/s d="C:\X""
// does. No message box is shown: each message, with its icon and title,
// becomes one line of a log file and of standard error, and is taken as
// answered with OK. The log is made by the system's CreateLog, which never
// writes through a link; where it cannot be made, standard error alone
// carries the lines.

#pragma once

#include <string>
#include <string_view>

#include "platform/forwarding_platform.h"

namespace veziv {

bool HasUnattendedSwitch(std::u16string_view arguments);

// The log: %TEMP%\Veziv_AR_Setup.log, or beside the installer when the
// environment names no temporary folder.
std::u16string UnattendedLogPath();

// One message as a line: "[error] TITLE: TEXT", line breaks as blanks.
std::u16string MessageLine(std::u16string_view text, std::u16string_view title,
                           std::uint32_t flags);

// Routes message boxes to the log; everything else goes to `target`.
class UnattendedPlatform : public ForwardingPlatform {
 public:
  UnattendedPlatform(Platform& target, std::u16string logPath);

  int ShowMessage(const std::u16string& text, const std::u16string& title,
                  std::uint32_t flags) override;
  // The system's own answer, which may not need a folder listing.
  std::optional<FindEntry> PathEntry(const std::u16string& path) override {
    return target_.PathEntry(path);
  }
  NewFile WriteNewFile(const std::u16string& path, ByteView data,
                       std::uint64_t lastWriteTime) override {
    return target_.WriteNewFile(path, data, lastWriteTime);
  }
  // The installer's own file and the programs it starts, as the system
  // protects them.
  std::optional<Bytes> ReadOwnFile(const std::u16string& path, std::size_t maxSize) override {
    return target_.ReadOwnFile(path, maxSize);
  }
  std::uint32_t StartProgram(const std::u16string& program, const std::u16string& arguments,
                             int windowStyle) override {
    return target_.StartProgram(program, arguments, windowStyle);
  }

 private:
  std::u16string logPath_;
  // Made by the first message, so that a run that shows none leaves the
  // last run's log as it was; its lines then replace that log's.
  std::unique_ptr<LogFile> log_;
  bool logTried_ = false;
};

}  // namespace veziv
