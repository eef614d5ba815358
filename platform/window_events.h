#pragma once

namespace harkdeck {

// What a window hands to the recorder: its start and end, its timer, and the
// user's clicks and keys. Nothing else of the recorder is a window's business.
class IWindowEvents {
 public:
  virtual ~IWindowEvents() = default;

  // Once, after the window exists and before it is shown.
  virtual bool OnInitDialog() = 0;
  // Once, after the dialog has ended.
  virtual void OnDestroy() = 0;
  virtual void OnTimer(int timerId) = 0;
  // A click on a control, or its key.
  virtual void OnCommand(int controlId) = 0;
  // Enter.
  virtual void OnOK() = 0;
  // Escape, the close box, and a request from outside to end.
  virtual void OnCancel() = 0;
  // An entry of the window's system menu.
  virtual void OnSysCommand(int commandId) = 0;
};

}  // namespace harkdeck
