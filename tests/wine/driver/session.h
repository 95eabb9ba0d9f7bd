// One run of the program under test and the commands that operate it.
//
// Commands, one per line; TARGET is "#ID" (a control id) or a control's
// caption, and stands last so that it may hold spaces:
//   wait-exit          answer every box with OK until the program ends;
//                      writes "box ..." per box, then "exit N"
//   box                wait for a message box and write it, leaving it open
//   ok                 press OK on the open box and wait until it is gone
//   window             wait until the program's window is shown
//   click TARGET       click a control (button, label, picture)
//   title              write "title TEXT", the window's caption
//   caption TARGET     write "caption TARGET TEXT"
//   visible TARGET     write "visible TARGET 0|1"
//   place TARGET       write "place TARGET X Y WIDTH HEIGHT", in pixels, X and
//                      Y from the window's client area
//   client             write "client WIDTH HEIGHT" of the window's client area
//   select N TARGET    choose entry N of a drop-down list, as a user would
//   key KEYS           press keys on the keyboard: "tab", "shift+tab",
//                      "space", "enter", "esc", "alt+f4" (keyboard_input.h)
//   focus              write "focus #ID" of the control with the keyboard
//                      focus, or "focus window|none|other"
//   accessible TARGET  write "accessible TARGET ROLE checked|- focusable|-
//                      NAME", what a screen reader learns of the control
//   check TARGET       write "check TARGET checkbox|- 0|1": whether the
//                      control is a check box button, and its checked state
//   type #ID TEXT      replace a text box's text, as typing would (the rest
//                      of the line, which may be empty)
//   close              a close request from the title bar
//   browse accept|cancel   answer the folder dialog; writes first "browse
//                      TITLE TEXT..." with the dialog's title and its texts
//   screenshot PATH    save the window, frame included, as PNG; writes
//                      "screenshot PATH X Y", where the client area starts
//   sleep MS
// When the script ends with the program still running it is ended and
// "killed" is written. Every wait is bounded by the run's time-out, after
// which the program is ended and "timeout" is written.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace driver {

class Session {
 public:
  explicit Session(DWORD timeoutMs);
  ~Session();
  bool Start(const std::wstring& commandLine);
  // The driver's exit status: 0 all commands done, 1 a command failed,
  // 2 time-out.
  int Run(const std::vector<std::string>& commands);

 private:
  enum class Step { Done, Failed, Ended, TimedOut };
  Step Execute(const std::string& command);
  // Waits until `ready` gives a window, the program ends, or time runs out.
  template <typename Ready>
  Step WaitFor(Ready ready, HWND& found);
  Step WaitGone(HWND window);
  Step WaitExit();
  bool Ended();
  void ReportExit();
  HWND Target(const std::string& target);
  Step Fail(const std::string& what);
  // Sends with a bound: a handler that opens a modal box keeps the message
  // unanswered, and the driver goes on.
  void Deliver(HWND window, UINT message, WPARAM w, LPARAM l);

  DWORD deadline_;
  PROCESS_INFORMATION process_{};
  HWND main_ = nullptr;
};

}  // namespace driver
