/*
 * Carries out the commands of the file menu and the clicks on the tray icon by handing them on to
 * the window functions and to NewGame. The two toggles keep their state in the menu item's tick,
 * and leaving the program consists of destroying the main window.
 */
#include "app/Commands.h"

#include "board/Board.h"
#include "demo/Contacts.h"
#include "ui/Runtime.h"

namespace {
const QString kConfirmNewGame = QStringLiteral(
    "您确定要开始新游戏吗？如果只是想结束游戏和获得最终成绩，那么可以执行【终止清算】命令");
constexpr int kTrayLeftClick = 1;
constexpr int kTrayRightClick = 3;
}  // namespace

void ShowFileMenu() { PopupMenu(MainWindow(), MenuItem::File); }

void ConfirmNewGame() {
    if (ShowMessage(kConfirmNewGame, msg::kExclamation | msg::kOkCancel) == msg::kResultOk) NewGame();
}

QString AboutText() {
    const QStringList paragraphs{
        QStringLiteral("本游戏的创意、设计与程序均由作者独立完成。"),
        QStringLiteral("游戏建立在作者自创的一个通用数学模型之上：凡是符合这一模型框架的其他创意，都可以由它演变成新的游戏，"
                       "今后还会陆续推出更多这样的游戏；此前作者已经基于同一模型发布过一个小型娱乐程序。"),
        QStringLiteral("发布博客：") + kReleasePageAddress,
        QStringLiteral("即时通讯号：") + kContactMessenger,
    };
    return paragraphs.join(QStringLiteral("\r\n\r\n"));
}

void ShowAbout() { ShowMessage(AboutText(), msg::kExclamation | msg::kOk); }

// Hands the address to the desktop's browser; no command line is built.
void OpenReleasePage() { OpenWebPage(kReleasePageAddress); }

void ToggleQuietMode() { SetMenuChecked(MenuItem::QuietMode, !MenuChecked(MenuItem::QuietMode)); }

void ToggleKeepOnTop() {
    // The tick is flipped first and then read back, so the window follows the menu and no second
    // flag can drift from it.
    SetMenuChecked(MenuItem::KeepOnTop, !MenuChecked(MenuItem::KeepOnTop));
    SetAlwaysOnTop(MainWindow(), MenuChecked(MenuItem::KeepOnTop));
}

void ExitProgram() { Destroy(MainWindow()); }

// A left click toggles the window between hidden and shown, and only the click that shows it also
// raises it. A window already kept on top is not raised, since the second call would cancel that
// setting. Other kinds do nothing.
void OnTrayEvent(int kind) {
    const ControlRef main = MainWindow();
    if (kind == kTrayLeftClick) {
        SetVisible(main, !IsVisible(main));
        // On and off again: to the front, without staying on top.
        if (IsVisible(main) && !IsAlwaysOnTop(main)) {
            SetAlwaysOnTop(main, true);
            SetAlwaysOnTop(main, false);
        }
    } else if (kind == kTrayRightClick) {
        ShowFileMenu();
    }
}
