// Unattended mode: an installation that nobody watches.
//
// "/q" (or "-q", any case) among the words before "d=" asks for it; the
// command-line grammar of silent mode and the target folder does not see
// it, so "/s /q d="C:\X"" installs silently into C:\X as "/s d="C:\X""
// does. No message box is shown: each message, with its icon and title,
// becomes one line of a log file and of standard error, and is taken as
// answered with OK.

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

 private:
  std::u16string logPath_;
  // The whole log of this run, written anew with each message: the log
  // holds the messages of the last run that showed any.
  std::string log_;
};

}  // namespace veziv
