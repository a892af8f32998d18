// Message boxes and the fatal runtime error.
#pragma once

#include <QString>

// Style: buttons 0 OK, 1 OK and Cancel, 4 Yes and No; plus 48 for the
// exclamation icon. Result: 0 OK, 1 Cancel, 5 Yes, 6 No. The box has no owner,
// stays on top and lets every other window work while the caller waits.
// Closing it from the frame or with Esc gives the escape button; while the
// program is ending it returns the escape button at once.
namespace msg {
constexpr int kOk = 0, kOkCancel = 1, kYesNo = 4, kExclamation = 48;
constexpr int kResultOk = 0, kResultCancel = 1, kResultYes = 5, kResultNo = 6;
}  // namespace msg
int ShowMessage(const QString& text, int style = 0, const QString& title = {});

// Shows "运行时出错!" with the code (0: none) and message, then ends the process
// with exit code -1.
[[noreturn]] void FatalRuntimeError(int code, const QString& message);
