// The installer window as the platform's view sees it: the controls' data
// described control by control, and each user action handed to its IP1
// handler.

#pragma once

#include "app/ip1.h"
#include "platform/window_view.h"

namespace veziv {

// The native control ids (test drivers find controls by them).
namespace control_id {
inline constexpr int kForm = 1;
inline constexpr int kFrame2 = 101;
inline constexpr int kText1 = 102;
inline constexpr int kLi1 = 103;
inline constexpr int kLi2 = 104;
inline constexpr int kFrame1 = 105;
inline constexpr int kText2 = 106;
inline constexpr int kCommand3 = 107;
inline constexpr int kImage1 = 108;
inline constexpr int kFrame3 = 109;
inline constexpr int kCombo1 = 110;
inline constexpr int kCommand4 = 120;  // + index: 120 Begin, 121 Cancel
inline constexpr int kL1 = 200;        // + row
inline constexpr int kL2 = 210;        // + row
}  // namespace control_id

class WindowBinding final : public WindowEvents {
 public:
  explicit WindowBinding(IP1& window) : window_(window) {}
  void Describe(WindowDescription& description) override;
  bool Handle(const ViewEvent& event) override;

 private:
  IP1& window_;
};

// Shows the window after start-up and runs it until a handler ends the
// process: the exit status. Where the system has no window it says so on
// standard error and gives ExitStatus::kNoWindow.
int RunWindow(IP1& window);

}  // namespace veziv
