// The one interface between the installer and the operating system.
//
// Everything above platform/ is portable C++ and reaches the system only
// through the Platform class below. Two back ends implement it: win32/ makes
// the real ANSI calls, posix/ is a stand-in that lays Windows paths over a
// Wine-style prefix so that the native build sees the same files as the
// Windows build running under Wine.
//
// Paths and texts cross this interface as UTF-16 (std::u16string) exactly as
// the installer holds them; each back end converts to the system's ANSI code
// page (Windows) or to host paths (POSIX) at the call. Every service reports
// failure as a result and never throws.
//
// Tests replace parts of the system by deriving from the installed back end
// (see Platform::Current and ScopedPlatform): record message boxes, inject a
// process list, pin the language, without re-implementing the rest.

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "platform/window_view.h"

namespace veziv {

// Bytes lent for reading: all of a Bytes, or a part of one.
using ByteView = std::span<const std::uint8_t>;
// No bound on a file's size (ReadFile).
inline constexpr std::size_t kAnySize = static_cast<std::size_t>(-1);

// File attribute bits as Windows defines them.
inline constexpr std::uint32_t kAttrReadOnly = 0x01;
inline constexpr std::uint32_t kAttrHidden = 0x02;
inline constexpr std::uint32_t kAttrSystem = 0x04;
inline constexpr std::uint32_t kAttrDirectory = 0x10;
inline constexpr std::uint32_t kAttrArchive = 0x20;
inline constexpr std::uint32_t kAttrNormal = 0x80;

// Message box flags and results, as MessageBoxA takes and returns them.
inline constexpr std::uint32_t kMbOk = 0x00;
inline constexpr std::uint32_t kMbIconError = 0x10;
inline constexpr std::uint32_t kMbIconWarning = 0x30;
inline constexpr std::uint32_t kMbIconInformation = 0x40;
inline constexpr int kIdOk = 1;

// One entry of a folder listing or of a find-first search.
struct FindEntry {
  std::u16string name;       // file name only, as stored on disk
  std::uint32_t attributes;  // Windows attribute bits
  std::uint64_t size;        // bytes; 0 for folders
};

// One entry of a process snapshot.
struct ProcessEntry {
  std::uint32_t pid;
  std::u16string exeName;  // executable file name as the system reports it
};

// What a shortcut file holds: the properties handed to the shell link object.
struct ShellLinkProperties {
  std::u16string LinkFile;  // where the .lnk file is stored
  std::u16string Target;
  std::u16string WorkingFolder;
  std::u16string Arguments;
  std::u16string Description;
  std::u16string IconFile;
  std::int32_t IconIndex = 0;
  std::int32_t ShowCommand = 1;  // ShowWindow state, 1 normal
};

// A calendar date in local time.
struct LocalDate {
  int Year = 0;
  int Month = 0;  // 1..12
  int Day = 0;    // 1..31
};

// The command line StartProgram gives `program`: its path in double quotes,
// then a blank and `arguments` when there are any.
std::u16string ProgramCommandLine(const std::u16string& program, const std::u16string& arguments);

// A log file this process made for itself: every line goes through the one
// handle it was opened with, so nothing put at its path later is written.
class LogFile {
 public:
  virtual ~LogFile() = default;
  // Appends `bytes`; false when they could not all be written.
  virtual bool Append(ByteView bytes) = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // The back end in force: the system's own unless a ScopedPlatform replaced it.
  static Platform& Current();
  // The real back end of this build (win32 or posix).
  static Platform& System();

  // --- Files and folders -------------------------------------------------

  // The first entry FindFirstFileA would report for `pattern` (wildcards are
  // honoured, not escaped); nullopt when nothing matches.
  virtual std::optional<FindEntry> FindFirst(const std::u16string& pattern) = 0;
  // The attributes and size of the entry that `path` names, as FindFirst
  // reports them (the name may keep the letter case of `path`); nullopt
  // when there is none. A back end may answer without listing the folder.
  virtual std::optional<FindEntry> PathEntry(const std::u16string& path) { return FindFirst(path); }
  // Every entry matching `pattern`, typically "folder\*.*", in the order the
  // system lists them ("." and ".." included where the system reports them).
  // nullopt when the listing cannot be started.
  virtual std::optional<std::vector<FindEntry>> FindAll(const std::u16string& pattern) = 0;
  // CreateDirectoryA: true when the folder was created.
  virtual bool CreateFolder(const std::u16string& path) = 0;
  // SetFileAttributesA: true on success.
  virtual bool SetAttributes(const std::u16string& path, std::uint32_t attributes) = 0;
  // DeleteFileA: true when the file was deleted. (Named apart from the
  // Windows macros DeleteFile and MessageBox, which would rename it.)
  virtual bool RemoveFile(const std::u16string& path) = 0;
  // The whole file as raw bytes; nullopt when it cannot be opened or read,
  // or holds more than maxSize bytes (a file that grows while it is read
  // included): memory for more is never taken.
  virtual std::optional<Bytes> ReadFile(const std::u16string& path,
                                        std::size_t maxSize = kAnySize) = 0;
  // Creates or truncates the file and writes `data`; false on any failure
  // (the file may then exist, empty or partly written). A lastWriteTime
  // other than 0 (a Windows FILETIME) is set through the same handle before
  // it closes, which spares a second opening of the file.
  virtual bool WriteFile(const std::u16string& path, ByteView data,
                         std::uint64_t lastWriteTime = 0) = 0;
  // What WriteNewFile came to.
  enum class NewFile {
    kWritten,     // made and written
    kNotCreated,  // nothing made: something may be there; the caller looks
    kFailed,      // nothing was there, and the file is not written (a part may stay)
  };
  // WriteFile for a path where nothing is yet: where most files are new,
  // making the file answers whether one is there, a look-up the caller
  // would otherwise make first. The base asks PathEntry, then writes.
  virtual NewFile WriteNewFile(const std::u16string& path, ByteView data,
                               std::uint64_t lastWriteTime = 0) {
    if (PathEntry(path)) return NewFile::kNotCreated;
    return WriteFile(path, data, lastWriteTime) ? NewFile::kWritten : NewFile::kFailed;
  }
  // Sets the last-write time (Windows FILETIME) of an existing file.
  virtual bool SetLastWriteTime(const std::u16string& path, std::uint64_t fileTime) = 0;
  // The installer's own file, whose path is `path`, read whole (at most
  // maxSize bytes, as ReadFile). A back end that opened the file the process
  // was started from when it started, shared with readers only, reads it
  // through that handle whatever `path` names by now: the file that was
  // started is the file read. The base reads `path`.
  virtual std::optional<Bytes> ReadOwnFile(const std::u16string& path, std::size_t maxSize) {
    return ReadFile(path, maxSize);
  }
  // The log file at `path`, made new by this call, or an old plain file of
  // that name that nothing else names (one link, where its handle says it
  // is), emptied. nullptr when neither holds (a link or a folder stands
  // there, or the file cannot be made); what stands there is left untouched.
  // The base keeps no log.
  virtual std::unique_ptr<LogFile> CreateLog(const std::u16string& /*path*/) { return nullptr; }

  // --- The installation folder ----------------------------------------------

  // From now on no change below `folder` (a write, an attribute or time
  // change, a deletion, a new folder) passes through a symbolic link,
  // junction or mount point found below it, the changed entry itself
  // included: such a change fails as any failing change does, and nothing is
  // written through the link. Folders created on the way to `folder` or
  // below it get the access rules of the Program Files folder (see
  // CreateProtectedFolder). Empty lifts the confinement. The base confines
  // nothing.
  virtual void ConfineChanges(const std::u16string& folder) { (void)folder; }
  // Whether `path` itself is a symbolic link, junction or mount point.
  virtual bool IsLink(const std::u16string& path) {
    (void)path;
    return false;
  }
  // Whether only administrators and the system can change `folder` and what
  // it holds (its owner and every rule that lets anyone write). False when
  // that cannot be told.
  virtual bool OnlyAdministratorsWrite(const std::u16string& folder) {
    (void)folder;
    return false;
  }
  // Makes the folder `path`, which must not exist yet, with access rules no
  // one but administrators and the system can change: Administrators and
  // SYSTEM full control, Users read and execute, nothing inherited from the
  // parent. False when anything is there already or the rules cannot be set.
  virtual bool CreateProtectedFolder(const std::u16string& path) {
    (void)path;
    return false;
  }
  // RemoveDirectoryA: true when the empty folder was removed.
  virtual bool RemoveFolder(const std::u16string& path) {
    (void)path;
    return false;
  }

  // --- Text ----------------------------------------------------------------

  // The system's ANSI code page (1252, 1251, ...).
  virtual std::uint32_t AnsiCodePage() = 0;
  // Text to and from the system's ANSI code page. Characters the code page
  // lacks become '?', as WideCharToMultiByte does by default.
  virtual std::string ToAnsi(std::u16string_view text) = 0;
  virtual std::u16string FromAnsi(std::string_view bytes) = 0;

  // --- Process and system ---------------------------------------------------

  // The process's command line without the program's own path (the argument
  // text), as the system hands it over; not yet trimmed.
  virtual std::u16string CommandLineArguments() = 0;

  // Environment entry number `index` (from 1) as "NAME=value"; empty when
  // there is no such entry.
  virtual std::u16string EnvironmentEntry(int index) = 0;
  // File-system path of special folder `csidl`, without a trailing backslash;
  // empty when the system has no folder for that number.
  virtual std::u16string SpecialFolder(int csidl) = 0;
  // dwPlatformId as GetVersionExA reports it (2 for the NT family).
  virtual std::uint32_t PlatformId() = 0;
  // IsUserAdmin of setupapi.dll, its 32-bit BOOL result unchanged.
  virtual std::int32_t IsUserAdmin() = 0;
  // Claims the single-instance token of the installer for this process.
  // False when another instance already holds it.
  virtual bool ClaimSingleInstance() = 0;
  // Folder that holds the running executable, without a trailing backslash
  // (except for a drive root), and its base name without folder and extension.
  virtual std::u16string ExecutableFolder() = 0;
  virtual std::u16string ExecutableBaseName() = 0;
  // GetSystemDefaultLangID and VerLanguageNameA (empty name on failure).
  virtual std::uint16_t SystemDefaultLangId() = 0;
  virtual std::u16string LanguageName(std::uint32_t langId) = 0;
  // The process list; nullopt when no snapshot can be taken.
  virtual std::optional<std::vector<ProcessEntry>> ProcessSnapshot() = 0;
  virtual std::uint32_t CurrentProcessId() = 0;
  // Starts `commandLine` with the given ShowWindow style without waiting;
  // the new process identifier, 0 when it could not be started.
  virtual std::uint32_t StartProcess(const std::u16string& commandLine, int windowStyle) = 0;
  // Starts the program file `program`, a full path handed to the system as
  // the program to run, so that it is never searched for; its command line
  // is the quoted path, then a blank and `arguments` when there are any.
  // The new process identifier; 0 when it could not be started. The base
  // hands that command line to StartProcess.
  virtual std::uint32_t StartProgram(const std::u16string& program, const std::u16string& arguments,
                                     int windowStyle) {
    return StartProcess(ProgramCommandLine(program, arguments), windowStyle);
  }
  // Waits at most `timeoutMs` for process `pid`, started by StartProcess, to
  // end. True when it has ended (or no longer exists); false on time-out.
  virtual bool WaitForProcessEnd(std::uint32_t pid, std::uint32_t timeoutMs) = 0;
  // Today's date in local time.
  virtual LocalDate Today() = 0;

  // --- Shell ---------------------------------------------------------------

  // Stores a shortcut file with these properties (the shell link object on
  // Windows). False when any step fails; then no file is left behind.
  virtual bool WriteShellLink(const ShellLinkProperties& link) = 0;

  // --- User interface and resources ----------------------------------------

  // MessageBoxA with no owner window; returns the button pressed.
  virtual int ShowMessage(const std::u16string& text, const std::u16string& title,
                          std::uint32_t flags) = 0;
  // Bytes of the executable's resource `number` of type `type` ("CUSTOM",
  // "WAVE"); nullopt when there is none.
  virtual std::optional<Bytes> Resource(std::u16string_view type, int number) = 0;
  // Writes one line to the process's standard error when one is attached
  // (a GUI program started from a console or with redirected handles);
  // nothing otherwise.
  virtual void WriteDiagnostic(std::u16string_view line) = 0;
  // PlaySoundA of WAVE resource `number`, asynchronous, result ignored.
  virtual void PlayResourceSound(int number) = 0;
  // Handles the window messages that are waiting, without waiting for more
  // (nothing to do where there is no window).
  virtual void ProcessPendingMessages() = 0;
  // Shows the window `events` describes and runs its message loop until a
  // handler ends it; the view is brought up to date after every handler, and
  // before message boxes and ProcessPendingMessages. False at once where the
  // system has no window (the POSIX back end).
  virtual bool RunWindow(WindowEvents& events) = 0;
  // The system's folder dialog over `owner` (a native window handle), with
  // `title`, opening at `initialFolder`: the 260-character result buffer as
  // the system filled it (NUL-padded), or empty after Cancel.
  virtual std::u16string BrowseForFolder(std::uintptr_t owner, const std::u16string& title,
                                         const std::u16string& initialFolder) = 0;
};

// Replaces Platform::Current() for the lifetime of this object (tests only).
class ScopedPlatform {
 public:
  explicit ScopedPlatform(Platform& replacement);
  ~ScopedPlatform();
  ScopedPlatform(const ScopedPlatform&) = delete;
  ScopedPlatform& operator=(const ScopedPlatform&) = delete;

 private:
  Platform* previous_;
};

}  // namespace veziv
