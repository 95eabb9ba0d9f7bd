/*
 * Decides whether a run is unattended, picks the log's path and turns message boxes into log
 * lines. UnattendedPlatform forwards other calls to its target; on each message it writes the line
 * to standard error, then to a log it tries to open on the first message only.
 */
#include "app/unattended.h"

#include <utility>

#include "shell/file_utils.h"
#include "shell/path_tokens.h"
#include "shell/text.h"

namespace veziv {
namespace {

constexpr std::u16string_view kLogName = u"Veziv_AR_Setup.log";

std::u16string_view IconName(std::uint32_t flags) {
  // The icon lives in the bits 0xF0 of the flags; any other icon, or none, gives no prefix.
  switch (flags & 0xF0) {
    case kMbIconError:
      return u"[error] ";
    case kMbIconWarning:
      return u"[warning] ";
    case kMbIconInformation:
      return u"[information] ";
    default:
      return u"";
  }
}

}  // namespace

bool HasUnattendedSwitch(std::u16string_view arguments) {
  const std::size_t d = FindNoCase(arguments, u"d=");
  const std::u16string_view head =
      d == std::u16string_view::npos ? arguments : arguments.substr(0, d);
  // A word of its own: blank or the text's edge on either side.
  for (std::size_t i = 0; i + 1 < head.size(); ++i) {
    // Example: in "/s /q d=X" the head is "/s /q "; at i = 3 the '/' follows a blank and head[5]
    // is a blank, so it matches, while "/quiet" fails.
    const bool start = i == 0 || head[i - 1] == u' ';
    const bool end = i + 2 == head.size() || head[i + 2] == u' ';
    if (start && end && (head[i] == u'/' || head[i] == u'-') &&
        (head[i + 1] == u'q' || head[i + 1] == u'Q')) {
      return true;
    }
  }
  return false;
}

std::u16string UnattendedLogPath() {
  const std::u16string temp = ExpandPathTokens(u"%TEMP%");
  // A percent sign left after expansion means %TEMP% was not expanded, so the log goes beside the
  // installer.
  const std::u16string folder =
      temp.find(u'%') == std::u16string::npos ? temp : Platform::Current().ExecutableFolder();
  return AddBackslash(folder) + std::u16string(kLogName);
}

std::u16string MessageLine(std::u16string_view text, std::u16string_view title,
                           std::uint32_t flags) {
  std::u16string line(IconName(flags));
  line += title;
  line += u": ";
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR LF pair becomes one blank: the CR is skipped and the LF turned into a blank; a lone CR
    // or LF also becomes one blank.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    line.push_back(text[i] == u'\r' || text[i] == u'\n' ? u' ' : text[i]);
  }
  return line;
}

UnattendedPlatform::UnattendedPlatform(Platform& target, std::u16string logPath)
    : ForwardingPlatform(target), logPath_(std::move(logPath)) {}

int UnattendedPlatform::ShowMessage(const std::u16string& text, const std::u16string& title,
                                    std::uint32_t flags) {
  const std::u16string line = MessageLine(text, title, flags);
  target_.WriteDiagnostic(line);
  // Only one attempt is made: a log that cannot be created leaves log_ null for the rest of the
  // run.
  if (!logTried_) {
    logTried_ = true;
    log_ = target_.CreateLog(logPath_);
  }
  if (log_ != nullptr) {
    const std::string bytes = target_.ToAnsi(line) + "\r\n";
    log_->Append(ByteView(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }
  return kIdOk;
}

}  // namespace veziv
