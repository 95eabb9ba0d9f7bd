// The Windows back end: the real calls, through the ANSI entry points.
//
// Text crosses into the system in the ANSI code page (CP_ACP) exactly as the
// installer has always handed it over, so names the code page cannot hold
// become '?' and simply fail to match, as they would for any ANSI program.

#include <windows.h>
// After windows.h:
#include <mmsystem.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "platform/win32/confined_changes.h"
#include "platform/win32/dll_search.h"
#include "platform/win32/folder_dialog.h"
#include "platform/win32/folder_security.h"
#include "platform/win32/log_file.h"
#include "platform/win32/own_file.h"
#include "platform/win32/process_start.h"
#include "platform/win32/shell_link.h"
#include "platform/win32/window_view.h"

namespace veziv {
namespace {

// The single-instance token; named for the installer, in the session's
// namespace so that each signed-in user may run one copy.
constexpr char kInstanceMutexName[] = "VezivARSetup.SingleInstance";

class Win32Platform final : public Platform {
 public:
  std::optional<FindEntry> FindFirst(const std::u16string& pattern) override {
    WIN32_FIND_DATAA data;
    const HANDLE find = ::FindFirstFileA(ToAnsi(pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return std::nullopt;
    FindEntry entry = EntryOf(data);
    ::FindClose(find);
    return entry;
  }

  // A plain path names its one entry: attributes and size come without
  // listing the folder, which Wine does on every FindFirstFileA and which
  // made it the larger part of an installation of many small files. The
  // forms where the two calls differ (wildcards, a closing separator, a bare
  // drive) still go the long way.
  std::optional<FindEntry> PathEntry(const std::u16string& path) override {
    const std::string ansi = ToAnsi(path);
    if (ansi.size() <= 2 || ansi.find_first_of("*?") != std::string::npos || ansi.back() == '\\' ||
        ansi.back() == '/') {
      return FindFirst(path);
    }
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!::GetFileAttributesExA(ansi.c_str(), GetFileExInfoStandard, &info)) return std::nullopt;
    return FindEntry{path, info.dwFileAttributes,
                     (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow};
  }

  std::optional<std::vector<FindEntry>> FindAll(const std::u16string& pattern) override {
    WIN32_FIND_DATAA data;
    const HANDLE find = ::FindFirstFileA(ToAnsi(pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return std::nullopt;
    std::vector<FindEntry> entries;
    do {
      entries.push_back(EntryOf(data));
    } while (::FindNextFileA(find, &data));
    ::FindClose(find);
    return entries;
  }

  bool CreateFolder(const std::u16string& path) override {
    if (confinement_.Closes(path)) return win32::CreateConfinedFolder(confinement_, path);
    return ::CreateDirectoryA(ToAnsi(path).c_str(), nullptr) != 0;
  }

  bool SetAttributes(const std::u16string& path, std::uint32_t attributes) override {
    if (confinement_.Covers(path))
      return win32::SetConfinedAttributes(confinement_, path, attributes);
    return ::SetFileAttributesA(ToAnsi(path).c_str(), attributes) != 0;
  }

  bool RemoveFile(const std::u16string& path) override {
    if (confinement_.Covers(path)) return win32::RemoveConfinedFile(confinement_, path);
    return ::DeleteFileA(ToAnsi(path).c_str()) != 0;
  }

  std::optional<Bytes> ReadFile(const std::u16string& path,
                                std::size_t maxSize = kAnySize) override {
    const HANDLE file =
        ::CreateFileA(ToAnsi(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<Bytes> data = win32::ReadWholeFile(file, maxSize);
    ::CloseHandle(file);
    return data;
  }

  bool WriteFile(const std::u16string& path, ByteView data,
                 std::uint64_t lastWriteTime = 0) override {
    const HANDLE file = OpenForWriting(path, CREATE_ALWAYS);
    return file != INVALID_HANDLE_VALUE && WriteAndClose(file, data, lastWriteTime);
  }

  // CREATE_NEW makes the file only where nothing is: one call where a
  // look-up and then CREATE_ALWAYS would be two.
  NewFile WriteNewFile(const std::u16string& path, ByteView data,
                       std::uint64_t lastWriteTime = 0) override {
    const HANDLE file = OpenForWriting(path, CREATE_NEW);
    if (file == INVALID_HANDLE_VALUE) return NewFile::kNotCreated;
    return WriteAndClose(file, data, lastWriteTime) ? NewFile::kWritten : NewFile::kFailed;
  }

  std::optional<Bytes> ReadOwnFile(const std::u16string& /*path*/, std::size_t maxSize) override {
    if (ownFile_ == INVALID_HANDLE_VALUE) return std::nullopt;
    return win32::ReadWholeFile(ownFile_, maxSize);
  }

  std::unique_ptr<LogFile> CreateLog(const std::u16string& path) override {
    return win32::CreateLogFile(path);
  }

  bool SetLastWriteTime(const std::u16string& path, std::uint64_t fileTime) override {
    if (confinement_.Covers(path)) {
      FILETIME time;
      time.dwLowDateTime = static_cast<DWORD>(fileTime);
      time.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
      return win32::SetConfinedTime(confinement_, path, time);
    }
    // Write-attributes access is enough for the time and also opens
    // read-only files and folders.
    const HANDLE file = ::CreateFileA(ToAnsi(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(fileTime);
    time.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
    const bool ok = ::SetFileTime(file, nullptr, nullptr, &time) != 0;
    ::CloseHandle(file);
    return ok;
  }

  void ConfineChanges(const std::u16string& folder) override { confinement_.Set(folder); }
  bool IsLink(const std::u16string& path) override {
    // "C:" alone is the drive's current folder, not its root.
    const bool drive = path.size() == 2 && path[1] == u':';
    return win32::IsReparsePoint(drive ? path + u'\\' : path);
  }
  bool OnlyAdministratorsWrite(const std::u16string& folder) override {
    return win32::OnlyAdministratorsWrite(win32::Wide(folder));
  }
  bool CreateProtectedFolder(const std::u16string& path) override {
    return win32::CreateProtectedDirectory(win32::Wide(path));
  }
  bool RemoveFolder(const std::u16string& path) override {
    return ::RemoveDirectoryA(ToAnsi(path).c_str()) != 0;
  }

  std::uint32_t AnsiCodePage() override { return ::GetACP(); }

  std::string ToAnsi(std::u16string_view text) override {
    if (text.empty()) return std::string();
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    const int needed = ::WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return std::string();
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide, length, bytes.data(), needed, nullptr, nullptr);
    return bytes;
  }

  std::u16string FromAnsi(std::string_view bytes) override {
    if (bytes.empty()) return std::u16string();
    const int length = static_cast<int>(bytes.size());
    const int needed = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
    if (needed <= 0) return std::u16string();
    std::u16string text(static_cast<std::size_t>(needed), u'\0');
    ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, reinterpret_cast<wchar_t*>(text.data()),
                          needed);
    return text;
  }

  std::u16string CommandLineArguments() override {
    // What WinMain receives as its command line: the program's path (quoted
    // or up to the first blank) and the blanks after it left out.
    const char* line = ::GetCommandLineA();
    if (line == nullptr) return std::u16string();
    if (*line == '"') {
      ++line;
      while (*line != '\0' && *line != '"') ++line;
      if (*line == '"') ++line;
    } else {
      while (*line != '\0' && *line != ' ' && *line != '\t') ++line;
    }
    while (*line == ' ' || *line == '\t') ++line;
    return FromAnsi(line);
  }

  std::u16string EnvironmentEntry(int index) override {
    if (index < 1) return std::u16string();
    char* block = ::GetEnvironmentStringsA();
    if (block == nullptr) return std::u16string();
    std::u16string entry;
    const char* p = block;
    for (int i = 1; *p != '\0'; ++i) {
      const std::string_view text(p);
      if (i == index) {
        entry = FromAnsi(text);
        break;
      }
      p += text.size() + 1;
    }
    ::FreeEnvironmentStringsA(block);
    return entry;
  }

  std::u16string SpecialFolder(int csidl) override {
    LPITEMIDLIST list = nullptr;
    if (::SHGetSpecialFolderLocation(nullptr, csidl, &list) != S_OK || list == nullptr) {
      return std::u16string();
    }
    char buffer[512] = {};
    const BOOL ok = ::SHGetPathFromIDListA(list, buffer);
    ::CoTaskMemFree(list);
    // Wine answers a virtual folder with its shell parsing name
    // ("::{CLSID}..."), which is no file-system path; Windows fails the call.
    if (!ok || (buffer[0] == ':' && buffer[1] == ':')) return std::u16string();
    // Wine also answers some folders (Documents) with a trailing backslash.
    std::size_t length = std::strlen(buffer);
    while (length > 3 && buffer[length - 1] == '\\') buffer[--length] = '\0';
    return FromAnsi(std::string_view(buffer, length));
  }

  std::uint32_t PlatformId() override {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = 148;  // the size of OSVERSIONINFOA
    if (!::GetVersionExA(&info)) return 0;
    return info.dwPlatformId;
  }

  std::int32_t IsUserAdmin() override {
    const HMODULE setupapi = win32::LoadSystemLibrary(L"setupapi.dll");
    if (setupapi == nullptr) return 0;
    using IsUserAdminFunction = BOOL(WINAPI*)();
    const auto function =
        reinterpret_cast<IsUserAdminFunction>(::GetProcAddress(setupapi, "IsUserAdmin"));
    const BOOL result = function != nullptr ? function() : FALSE;
    ::FreeLibrary(setupapi);
    return result;
  }

  bool ClaimSingleInstance() override {
    if (instanceMutex_ != nullptr) return true;
    const HANDLE mutex = ::CreateMutexA(nullptr, FALSE, kInstanceMutexName);
    // Without a mutex there is no telling; let this instance run.
    if (mutex == nullptr) return true;
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
      ::CloseHandle(mutex);
      return false;
    }
    instanceMutex_ = mutex;  // held until the process ends
    return true;
  }

  std::u16string ExecutableFolder() override {
    const std::u16string path = ModulePath();
    const std::size_t slash = path.rfind(u'\\');
    if (slash == std::u16string::npos) return std::u16string();
    // A drive's root keeps its backslash.
    if (slash == 2 && path[1] == u':') return path.substr(0, 3);
    return path.substr(0, slash);
  }

  std::u16string ExecutableBaseName() override {
    const std::u16string path = ModulePath();
    std::u16string name = path.substr(path.rfind(u'\\') + 1);
    const std::size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos && dot > 0) name.resize(dot);
    return name;
  }

  std::uint16_t SystemDefaultLangId() override { return ::GetSystemDefaultLangID(); }

  std::u16string LanguageName(std::uint32_t langId) override {
    char buffer[260] = {};
    ::VerLanguageNameA(langId, buffer, sizeof buffer);
    buffer[sizeof buffer - 1] = '\0';
    return FromAnsi(buffer);
  }

  std::optional<std::vector<ProcessEntry>> ProcessSnapshot() override {
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return std::nullopt;
    std::vector<ProcessEntry> processes;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32First(snapshot, &entry); more;
         more = ::Process32Next(snapshot, &entry)) {
      entry.szExeFile[sizeof entry.szExeFile - 1] = '\0';
      processes.push_back(ProcessEntry{entry.th32ProcessID, FromAnsi(entry.szExeFile)});
    }
    ::CloseHandle(snapshot);
    return processes;
  }

  std::uint32_t CurrentProcessId() override { return ::GetCurrentProcessId(); }

  std::uint32_t StartProcess(const std::u16string& commandLine, int windowStyle) override {
    return win32::StartProgramFile(nullptr, commandLine, windowStyle);
  }

  std::uint32_t StartProgram(const std::u16string& program, const std::u16string& arguments,
                             int windowStyle) override {
    return win32::StartProgramFile(program.c_str(), ProgramCommandLine(program, arguments),
                                   windowStyle);
  }

  bool WaitForProcessEnd(std::uint32_t pid, std::uint32_t timeoutMs) override {
    const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    // A process that cannot be opened any more has ended.
    if (process == nullptr) return true;
    const DWORD result = ::WaitForSingleObject(process, timeoutMs);
    ::CloseHandle(process);
    return result != WAIT_TIMEOUT;
  }

  LocalDate Today() override {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return LocalDate{now.wYear, now.wMonth, now.wDay};
  }

  bool WriteShellLink(const ShellLinkProperties& link) override {
    return win32::StoreShellLink(*this, link);
  }

  void WriteDiagnostic(std::u16string_view line) override {
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
    const std::string bytes = ToAnsi(line) + "\r\n";
    DWORD written = 0;
    ::WriteFile(error, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }

  void ProcessPendingMessages() override {
    // What the handler changed shows first: hiding the window before the
    // installed program starts is done this way.
    RefreshWin32Window();
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageA(&message);
    }
  }

  int ShowMessage(const std::u16string& text, const std::u16string& title,
                  std::uint32_t flags) override {
    // The window keeps painting under the box, with what the handler that
    // shows it has changed so far.
    RefreshWin32Window();
    return ::MessageBoxA(nullptr, ToAnsi(text).c_str(), ToAnsi(title).c_str(), flags);
  }

  std::optional<Bytes> Resource(std::u16string_view type, int number) override {
    const HMODULE module = ::GetModuleHandleA(nullptr);
    const std::string typeName = ToAnsi(type);
    const HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(number), typeName.c_str());
    if (found == nullptr) return std::nullopt;
    const HGLOBAL loaded = ::LoadResource(module, found);
    const DWORD size = ::SizeofResource(module, found);
    const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (data == nullptr) return std::nullopt;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return Bytes(bytes, bytes + size);
  }

  void PlayResourceSound(int number) override {
    // winmm is no KnownDLL: loaded from the system folder when needed.
    const HMODULE winmm = win32::LoadSystemLibrary(L"winmm.dll");
    if (winmm == nullptr) return;
    using PlaySoundFunction = BOOL(WINAPI*)(const char*, HMODULE, DWORD);
    const auto play = reinterpret_cast<PlaySoundFunction>(
        reinterpret_cast<void*>(::GetProcAddress(winmm, "PlaySoundA")));
    if (play != nullptr) {
      play(MAKEINTRESOURCEA(number), ::GetModuleHandleA(nullptr), SND_RESOURCE | SND_ASYNC);
    }
  }

  bool RunWindow(WindowEvents& events) override {
    RunWin32Window(events);
    return true;
  }

  std::u16string BrowseForFolder(std::uintptr_t owner, const std::u16string& title,
                                 const std::u16string& initialFolder) override {
    return FromAnsi(
        BrowseForFolderA(reinterpret_cast<HWND>(owner), ToAnsi(title), ToAnsi(initialFolder)));
  }

 private:
  HANDLE OpenForWriting(const std::u16string& path, DWORD disposition) {
    if (confinement_.Covers(path)) {
      return win32::OpenConfinedForWriting(confinement_, path, disposition == CREATE_NEW);
    }
    return ::CreateFileA(ToAnsi(path).c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  static bool WriteAndClose(HANDLE file, ByteView data, std::uint64_t lastWriteTime) {
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < data.size()) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 24));
      ok = ::WriteFile(file, data.data() + done, chunk, &written, nullptr) != 0 && written > 0;
      done += written;
    }
    if (ok && lastWriteTime != 0) {
      FILETIME time;
      time.dwLowDateTime = static_cast<DWORD>(lastWriteTime);
      time.dwHighDateTime = static_cast<DWORD>(lastWriteTime >> 32);
      ::SetFileTime(file, nullptr, nullptr, &time);
    }
    return ::CloseHandle(file) != 0 && ok;
  }

  FindEntry EntryOf(const WIN32_FIND_DATAA& data) {
    return FindEntry{FromAnsi(data.cFileName), data.dwFileAttributes,
                     (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow};
  }

  std::u16string ModulePath() {
    std::string buffer(MAX_PATH, '\0');
    while (true) {
      const DWORD length =
          ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (length == 0) return std::u16string();
      if (length < buffer.size()) {
        buffer.resize(length);
        return FromAnsi(buffer);
      }
      if (buffer.size() >= 32768) return std::u16string();
      buffer.resize(buffer.size() * 2);
    }
  }

  HANDLE instanceMutex_ = nullptr;
  // The installer's own file, held from the first use of the back end (the
  // process's start) to its end.
  HANDLE ownFile_ = win32::OpenOwnFile();
  win32::Confinement confinement_;
};

}  // namespace

Platform& Platform::System() {
  static Win32Platform system;
  return system;
}

}  // namespace veziv
