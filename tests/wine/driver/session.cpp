/*
 * Runs the program under test and drives it from outside, one script command at a time, printing
 * what it sees through Emit. Run passes each line to Execute, which splits off the verb and polls
 * for the window or control it needs. It then acts through sent or posted messages or pressed
 * keys. The process handles, the main window found by "window" and one deadline set at
 * construction are shared by all commands. So "window" must run before any command that names a
 * target, and the time-out bounds the whole run rather than each wait.
 */
#include "session.h"

#include <cstdlib>

#include "accessibility.h"
#include "keyboard_input.h"
#include "message_box.h"
#include "process_windows.h"
#include "screen_image.h"
#include "transcript.h"

namespace driver {

namespace {

constexpr DWORD kPollMs = 50;
constexpr DWORD kHandlerMs = 2000;

bool TimeLeft(DWORD deadline) {
  // The signed difference stays right across the tick counter's wrap: with deadline 0x10 and now
  // 0xFFFFFFF0 it is 0x20, so time is still left.
  return static_cast<LONG>(deadline - GetTickCount()) > 0;
}

// Splits at the first space: "select 2 Save as" gives "select" and rest "2 Save as"; without a
// space the rest is empty.
std::string Argument(const std::string& command, std::string* rest) {
  size_t space = command.find(' ');
  if (space == std::string::npos) {
    *rest = {};
    return command;
  }
  *rest = command.substr(space + 1);
  return command.substr(0, space);
}

}  // namespace

Session::Session(DWORD timeoutMs) : deadline_(GetTickCount() + timeoutMs) {}

Session::~Session() {
  if (process_.hProcess) CloseHandle(process_.hProcess);
  if (process_.hThread) CloseHandle(process_.hThread);
}

bool Session::Start(const std::wstring& commandLine) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  // CreateProcessW may write into its command-line buffer, so it gets a private copy.
  std::wstring writable = commandLine;
  return CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process_) != 0;
}

bool Session::Ended() {
  return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0;
}

void Session::ReportExit() {
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  Emit({"exit", std::to_string(code)});
}

Session::Step Session::Fail(const std::string& what) {
  Emit({"error", Escape(what)});
  return Step::Failed;
}

template <typename Ready>
Session::Step Session::WaitFor(Ready ready, HWND& found) {
  for (;;) {
    // The window is looked for before the end is checked, so a window that appeared just before
    // the program ended still counts.
    found = ready();
    if (found) return Step::Done;
    if (Ended()) {
      ReportExit();
      return Step::Ended;
    }
    if (!TimeLeft(deadline_)) return Step::TimedOut;
    Sleep(kPollMs);
  }
}

Session::Step Session::WaitGone(HWND window) {
  while (IsWindow(window) && IsWindowVisible(window)) {
    // An ended program counts as Done here; the next command that waits notices the end and
    // reports the exit.
    if (Ended()) return Step::Done;
    if (!TimeLeft(deadline_)) return Step::TimedOut;
    Sleep(kPollMs);
  }
  return Step::Done;
}

Session::Step Session::WaitExit() {
  DWORD pid = process_.dwProcessId;
  for (;;) {
    // Each box is written, answered and waited out before the next look, so boxes shown one after
    // another are each written once.
    if (HWND box = FindMessageBox(pid)) {
      BoxContents contents = ReadBox(box);
      Emit({"box", contents.icon, Escape(ToUtf8(contents.title)), Escape(ToUtf8(contents.text))});
      PressOk(box);
      Step gone = WaitGone(box);
      if (gone != Step::Done) return gone;
      continue;
    }
    // The wait on the process handle doubles as the pause between looks for a box.
    if (WaitForSingleObject(process_.hProcess, kPollMs) == WAIT_OBJECT_0) {
      ReportExit();
      return Step::Ended;
    }
    if (!TimeLeft(deadline_)) return Step::TimedOut;
  }
}

void Session::Deliver(HWND window, UINT message, WPARAM w, LPARAM l) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(window, message, w, l, SMTO_NORMAL, kHandlerMs, &result);
}

HWND Session::Target(const std::string& target) {
  if (!main_) return nullptr;
  // "#12" targets control id 12, and "#" with no digits reads as id 0; anything else is a caption
  // compared in full.
  if (!target.empty() && target[0] == '#')
    return FindControl(main_, std::atoi(target.c_str() + 1), {});
  return FindControl(main_, -1, FromUtf8(target));
}

Session::Step Session::Execute(const std::string& command) {
  std::string rest;
  std::string verb = Argument(command, &rest);
  DWORD pid = process_.dwProcessId;
  HWND found = nullptr;

  // Verbs are tried in this order, and the ones after "type" share the target parsing below. A
  // verb matching none ends in a Fail, after which Run still goes on.
  if (verb == "wait-exit") return WaitExit();
  if (verb == "sleep") {
    Sleep(static_cast<DWORD>(std::atoi(rest.c_str())));
    return Step::Done;
  }
  if (verb == "box") {
    Step step = WaitFor([&] { return FindMessageBox(pid); }, found);
    if (step != Step::Done) return step;
    BoxContents contents = ReadBox(found);
    Emit({"box", contents.icon, Escape(ToUtf8(contents.title)), Escape(ToUtf8(contents.text))});
    return Step::Done;
  }
  if (verb == "ok") {
    Step step = WaitFor([&] { return FindMessageBox(pid); }, found);
    if (step != Step::Done) return step;
    PressOk(found);
    return WaitGone(found);
  }
  if (verb == "window") {
    Step step = WaitFor([&] { return FindMainWindow(pid); }, found);
    if (step == Step::Done) main_ = found;
    return step;
  }
  if (verb == "browse") {
    Step step = WaitFor([&] { return FindBrowseDialog(pid); }, found);
    if (step != Step::Done) return step;
    std::vector<std::string> fields = {"browse", Escape(ToUtf8(TextOf(found)))};
    for (const std::wstring& text : StaticTexts(found)) fields.push_back(Escape(ToUtf8(text)));
    Emit(fields);
    // Any word but "cancel", "accept" included, presses OK. Posting lets the driver go on even
    // while the dialog's handler runs, and lParam carries the button's handle as a real click
    // would.
    int button = rest == "cancel" ? IDCANCEL : IDOK;
    PostMessageW(found, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(found, button)));
    return WaitGone(found);
  }
  if (verb == "screenshot") {
    if (!main_) return Fail("screenshot: no window");
    // The bounded WM_NULL returns once the program's thread takes sent messages again, so earlier
    // input is handled before the redraw and capture.
    Deliver(main_, WM_NULL, 0, 0);
    RedrawWindow(main_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Sleep(300);
    RECT area;
    GetWindowRect(main_, &area);
    if (!WritePng(FromUtf8(rest), CaptureScreen(area)))
      return Fail("screenshot: cannot write " + rest);
    POINT client = {0, 0};
    ClientToScreen(main_, &client);
    // The offset is where the client area starts inside the PNG: a window at (100, 50) whose
    // client origin is (108, 81) gives "8 31".
    Emit({"screenshot", Escape(rest), std::to_string(client.x - area.left),
          std::to_string(client.y - area.top)});
    return Step::Done;
  }
  if (verb == "client") {
    if (!main_) return Fail("client: no window");
    RECT client;
    GetClientRect(main_, &client);
    // A client rectangle always starts at 0,0, so its right and bottom are the width and height.
    Emit({"client", std::to_string(client.right), std::to_string(client.bottom)});
    return Step::Done;
  }
  if (verb == "title") {
    if (!main_) return Fail("title: no window");
    Emit({"title", Escape(ToUtf8(TextOf(main_)))});
    return Step::Done;
  }
  if (verb == "close") {
    if (!main_) return Fail("close: no window");
    // The close request is posted, so a handler that asks for confirmation with a box does not
    // hold the driver; the bounded WM_NULL and the pause give the program time to act.
    PostMessageW(main_, WM_SYSCOMMAND, SC_CLOSE, 0);
    Deliver(main_, WM_NULL, 0, 0);
    Sleep(200);
    return Step::Done;
  }

  if (verb == "key") {
    if (!PressKeys(rest)) return Fail("key: cannot press " + rest);
    // The keys wait in the program's input queue; a sent message is
    // answered only when the program looks at its queue again, so two of
    // them in a row come back after the keys were taken.
    Sleep(kPollMs);
    if (main_) {
      Deliver(main_, WM_NULL, 0, 0);
      Deliver(main_, WM_NULL, 0, 0);
    }
    return Step::Done;
  }
  if (verb == "focus") {
    if (!main_) return Fail("focus: no window");
    HWND focus = FocusOf(main_);
    std::string where = "none";
    if (focus == main_)
      where = "window";
    else if (focus && IsChild(main_, focus))
      where = "#" + std::to_string(GetDlgCtrlID(focus));
    else if (focus)
      where = "other";
    Emit({"focus", where});
    return Step::Done;
  }

  if (verb == "type") {
    std::string text;
    std::string target = Argument(rest, &text);
    HWND control = Target(target);
    if (!control) return Fail("type: no control " + target);
    std::wstring wide = FromUtf8(text);
    Deliver(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    return Step::Done;
  }

  std::string target = rest;
  int index = 0;
  if (verb == "select") {
    // For "select" the entry number comes first and the target is the rest, so a caption may still
    // hold spaces.
    std::string number = Argument(rest, &target);
    index = std::atoi(number.c_str());
  }
  HWND control = Target(target);
  if (verb == "place") {
    if (!control) return Fail("place: no control " + target);
    RECT area;
    GetWindowRect(control, &area);
    // With no source window, the two corners of the screen rectangle become client coordinates of
    // the main window.
    MapWindowPoints(nullptr, main_, reinterpret_cast<POINT*>(&area), 2);
    Emit({"place", Escape(target), std::to_string(area.left), std::to_string(area.top),
          std::to_string(area.right - area.left), std::to_string(area.bottom - area.top)});
    return Step::Done;
  }
  if (verb == "accessible") {
    if (!control) return Fail("accessible: no control " + target);
    Accessible found = AccessibleOf(control);
    if (!found.found) return Fail("accessible: no accessible object for " + target);
    Emit({"accessible", Escape(target), found.role, found.checked ? "checked" : "-",
          found.focusable ? "focusable" : "-", Escape(ToUtf8(found.name))});
    return Step::Done;
  }
  if (verb == "check") {
    if (!control) return Fail("check: no control " + target);
    // What the system's accessible object of a button reads: a check box
    // by its button type, its state by BM_GETCHECK.
    const LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    const bool box =
        ClassOf(control) == L"Button" && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX ||
                                          type == BS_3STATE || type == BS_AUTO3STATE);
    DWORD_PTR state = 0;
    if (box) SendMessageTimeoutW(control, BM_GETCHECK, 0, 0, SMTO_NORMAL, kHandlerMs, &state);
    // The state stays 0 for anything that is not a check box or whose handler does not answer in
    // time, and an indeterminate state also reads as "0".
    Emit({"check", Escape(target), box ? "checkbox" : "-", state == BST_CHECKED ? "1" : "0"});
    return Step::Done;
  }
  if (verb == "caption" || verb == "visible") {
    if (!control) return Fail(verb + ": no control " + target);
    if (verb == "caption")
      Emit({"caption", Escape(target), Escape(ToUtf8(TextOf(control)))});
    else
      Emit({"visible", Escape(target), IsWindowVisible(control) ? "1" : "0"});
    return Step::Done;
  }
  if (verb == "click") {
    if (!control) return Fail("click: no control " + target);
    if (ClassOf(control) == L"Button") {
      Deliver(control, BM_CLICK, 0, 0);
    } else {
      RECT client;
      GetClientRect(control, &client);
      // Controls other than buttons get a press and release at the centre of their client area,
      // for example (40, 10) for an 80 by 20 control.
      LPARAM at = MAKELPARAM(client.right / 2, client.bottom / 2);
      Deliver(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
      Deliver(control, WM_LBUTTONUP, 0, at);
    }
    return Step::Done;
  }
  if (verb == "select") {
    if (!control) return Fail("select: no control " + target);
    Deliver(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // CB_SETCURSEL does not notify the parent, so the change notification that a user's choice
    // would bring is sent by hand.
    Deliver(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(control));
    return Step::Done;
  }
  return Fail("unknown command: " + command);
}

int Session::Run(const std::vector<std::string>& commands) {
  int status = 0;
  for (const std::string& command : commands) {
    Step step = Execute(command);
    // A failed command marks the status but the script goes on, while an ended program stops the
    // script with the status so far.
    if (step == Step::Failed) status = 1;
    if (step == Step::Ended) return status;
    if (step == Step::TimedOut) {
      // A time-out kills the program with code 255 and gives status 2, whatever failed before.
      TerminateProcess(process_.hProcess, 255);
      Emit({"timeout"});
      return 2;
    }
  }
  if (!Ended()) {
    TerminateProcess(process_.hProcess, 255);
    WaitForSingleObject(process_.hProcess, 5000);
    Emit({"killed"});
  }
  return status;
}

}  // namespace driver
