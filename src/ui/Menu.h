// MainWindow's menu: shown only as a popup, never as a menu bar.
#pragma once

#include "ui/Control.h"

enum class MenuItem {
    File,             // the hidden popup root "文件"
    NewGame,
    Settle,
    Hint,             // "提示...", right after 终止清算
    Rules,
    About,
    ReleasePage,
    QuietMode,
    KeepOnTop,
    Solutions,        // the submenu "成功走法"
    BuiltInSolution,
    DemoHelp,
    FinishDemo,       // "从当前局面演示获胜": after the designed items of "成功走法"
    Exit,
    CancelMenu,
};

QString MenuCaption(MenuItem item);
bool MenuChecked(MenuItem item);
void SetMenuChecked(MenuItem item, bool checked);
bool MenuDisabled(MenuItem item);
void SetMenuDisabled(MenuItem item, bool disabled);
bool MenuVisible(MenuItem item);
// The handler a chosen item raises; set before MainWindow loads.
void SetMenuHandler(MenuItem item, std::function<void()> handler);
// Pops up the item's children 3 px right of and below the pointer; returns
// when the popup closes. A chosen item's handler runs after it has closed.
void PopupMenu(ControlRef window, MenuItem item);
// The same at a point of the window's client area (the keyboard's popup).
void PopupMenuAt(ControlRef window, MenuItem item, int left, int top);
