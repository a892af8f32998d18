/*
 * Keeps one action tree per attached window and shows it as a popup or through a second set of
 * actions for the tray. AttachMainMenu only records the window and drops the old pointers; the
 * first call that looks up an item through Action builds the tree. State lives in function-local
 * statics, where QPointers read as null once Qt has destroyed the object. A choice from either
 * menu ends in RunChosen, which turns the action's data back into a MenuItem and raises the
 * handler stored under it. Check marks change only through SetMenuChecked, so the toggle Qt makes
 * on a click is undone before the handler runs.
 */
#include "ui/Menu.h"

#include "ui/Clock.h"
#include "ui/MenuBuilder.h"
#include "ui/Registry.h"
#include "ui/TestHooks.h"

#include <QAction>
#include <QCursor>
#include <QMap>
#include <QMenu>
#include <QPointer>

namespace {

QMap<MenuItem, QPointer<QAction>>& Actions() {
    static QMap<MenuItem, QPointer<QAction>> actions;
    return actions;
}

// Kept apart from the actions, so handlers can be set before a window is attached and outlive a
// change of window.
QMap<MenuItem, std::function<void()>>& MenuHandlers() {
    static QMap<MenuItem, std::function<void()>> handlers;
    return handlers;
}

QPointer<QMenu>& RootMenu() {
    static QPointer<QMenu> root;
    return root;
}

QPointer<QWidget>& MenuOwner() {
    static QPointer<QWidget> owner;
    return owner;
}

QPointer<QMenu>& TrayMenuStore() {
    static QPointer<QMenu> tray;
    return tray;
}

std::function<QAction*(QMenu*)>& PopupHook() {
    static std::function<QAction*(QMenu*)> hook;
    return hook;
}

// Built at its first use: the window's first frame need not wait for it.
void BuildMenu(QWidget* window) {
    auto* root = new QMenu(window);
    root->setTitle(MenuCaption(MenuItem::File));
    RootMenu() = root;
    auto& actions = Actions();
    actions[MenuItem::File] = root->menuAction();
    root->menuAction()->setVisible(false);   // the popup root never shows as a menu bar
    auto add = [&](QMenu* menu, MenuItem item, bool checkable = false) {
        QAction* a = menu->addAction(MenuCaption(item));
        a->setCheckable(checkable);
        // RunChosen reads this number back to find the handler. Submenu entries, whose actions are
        // not made here, carry no data and so run nothing.
        a->setData(int(item));
        actions[item] = a;
        return a;
    };
    add(root, MenuItem::NewGame);
    add(root, MenuItem::Settle)->setEnabled(false);
    add(root, MenuItem::Hint);
    root->addSeparator();
    add(root, MenuItem::Rules);
    add(root, MenuItem::About);
    add(root, MenuItem::ReleasePage);
    root->addSeparator();
    add(root, MenuItem::QuietMode, true);
    add(root, MenuItem::KeepOnTop, true);
    root->addSeparator();
    QMenu* solutions = root->addMenu(MenuCaption(MenuItem::Solutions));
    actions[MenuItem::Solutions] = solutions->menuAction();
    add(solutions, MenuItem::BuiltInSolution);
    solutions->addSeparator();
    add(solutions, MenuItem::DemoHelp);
    solutions->addSeparator();
    add(solutions, MenuItem::FinishDemo);
    root->addSeparator();
    add(root, MenuItem::Exit);
    root->addSeparator();
    add(root, MenuItem::CancelMenu);
}

// Null when no window is attached or it has been destroyed; the getters then answer false and the
// setters do nothing.
QAction* Action(MenuItem item) {
    if (!RootMenu() && MenuOwner()) BuildMenu(MenuOwner());
    return Actions().value(item);
}

void RunChosen(QWidget* owner, const QAction* chosen) {
    bool ok = false;
    // An action without data makes toInt clear ok. The check matters because the failed conversion
    // yields 0, which is also the value of MenuItem::File.
    const auto chosenItem = MenuItem(chosen->data().toInt(&ok));
    if (!ok) return;
    if (auto handler = MenuHandlers().value(chosenItem)) {
        // The window is the event's source while a menu command runs.
        rt::Raise(owner, handler);
    }
}

// One item of the tray's copy: follows the popup's item in caption, check
// mark, enabled state and visibility. Its own actions, not the popup's: an
// action shared by two menus would report a choice in either to both.
QAction* MirrorItem(QMenu* into, QAction* item, QWidget* owner) {
    if (item->isSeparator()) return into->addSeparator();
    QAction* mirror = item->menu() ? into->addMenu(item->text())->menuAction() : into->addAction(item->text());
    mirror->setData(item->data());
    mirror->setCheckable(item->isCheckable());
    // The popup's item is held weakly because it may be destroyed before its mirror. The mirror is
    // the connection's context, so its raw pointer is not used after it is gone.
    auto follow = [mirror, item = QPointer<QAction>(item)] {
        if (!item) return;
        mirror->setText(item->text());
        mirror->setChecked(item->isChecked());
        mirror->setEnabled(item->isEnabled());
        mirror->setVisible(item->isVisible());
    };
    follow();
    QObject::connect(item, &QAction::changed, mirror, follow);
    // A submenu is copied recursively into the menu that addMenu made above; only leaf items get a
    // triggered connection.
    if (QMenu* sub = item->menu()) {
        for (QAction* a : sub->actions()) MirrorItem(mirror->menu(), a, owner);
    } else if (!item->isSeparator()) {
        QPointer<QWidget> guard = owner;
        QObject::connect(mirror, &QAction::triggered, mirror, [item = QPointer<QAction>(item), guard, follow] {
            follow();   // the commands own the check marks, as in the popup
            // Run from the event loop: the desktop's call that chose the item
            // returns first, and a command that waits (a message box) does
            // not hold it.
            QMetaObject::invokeMethod(guard, [guard, item] {
                // Checked again when the queued call runs: by then the window may be destroyed or
                // no longer the main one, or the program may be ending.
                if (guard && item && !IsEnding() && rt::WidgetQuiet(MainWindow()) == guard) RunChosen(guard, item.data());
            }, Qt::QueuedConnection);
        });
    }
    return mirror;
}

}  // namespace

QString MenuCaption(MenuItem item) {
    switch (item) {
    case MenuItem::File: return QStringLiteral("文件");
    case MenuItem::NewGame: return QStringLiteral("新游戏");
    case MenuItem::Settle: return QStringLiteral("终止清算");
    case MenuItem::Hint: return QStringLiteral("提示...");
    case MenuItem::Rules: return QStringLiteral("规则...");
    case MenuItem::About: return QStringLiteral("关于...");
    case MenuItem::ReleasePage: return QStringLiteral("发布页...");
    case MenuItem::QuietMode: return QStringLiteral("安静模式");
    case MenuItem::KeepOnTop: return QStringLiteral("保持最前");
    case MenuItem::Solutions: return QStringLiteral("成功走法");
    case MenuItem::BuiltInSolution:
        return QStringLiteral("1、作者：tamblo - 步数：111步 - 亮点：91配对 - 录入时间：2010年9月1日");
    case MenuItem::DemoHelp: return QStringLiteral("演示我的步骤...");
    case MenuItem::FinishDemo: return QStringLiteral("从当前局面演示获胜");
    case MenuItem::Exit: return QStringLiteral("退出");
    case MenuItem::CancelMenu: return QStringLiteral("取消此菜单");
    }
    return {};
}

void AttachMainMenu(QWidget* window) {
    // The old menus are not deleted here, as they are children of their own window. Clearing the
    // root makes the next Action call build a tree for the new one.
    MenuOwner() = window;
    RootMenu() = nullptr;
    TrayMenuStore() = nullptr;
    Actions().clear();
}

bool MenuChecked(MenuItem item) {
    QAction* a = Action(item);
    return a && a->isChecked();
}

void SetMenuChecked(MenuItem item, bool checked) {
    if (QAction* a = Action(item)) a->setChecked(checked);
}

// False for a missing item too, so a false answer does not prove that the item exists.
bool MenuDisabled(MenuItem item) {
    QAction* a = Action(item);
    return a && !a->isEnabled();
}

void SetMenuDisabled(MenuItem item, bool disabled) {
    if (QAction* a = Action(item)) a->setEnabled(!disabled);
}

// Reports the action's own flag, not whether a popup is on screen; File reads false because
// BuildMenu hides it.
bool MenuVisible(MenuItem item) {
    QAction* a = Action(item);
    return a && a->isVisible();
}

void SetMenuHandler(MenuItem item, std::function<void()> handler) {
    MenuHandlers()[item] = std::move(handler);
}

void PopupMenu(ControlRef window, MenuItem item) { PopupMenuAt(window, item, kKeep, kKeep); }

void PopupMenuAt(ControlRef window, MenuItem item, int left, int top) {
    QWidget* owner = rt::Widget(window);
    QAction* root = Action(item);
    // Only File and Solutions carry a menu; for another item nothing pops up.
    if (!owner || !root || !root->menu() || !RootMenu()) return;
    // Held weakly because the popup runs a nested event loop, in which the window and its menus
    // can be destroyed.
    QPointer<QMenu> menu = root->menu();
    // The commands own the check marks: undo the toggle Qt makes on its own.
    QMap<MenuItem, bool> checks;
    // With QuietMode off, a click switches it on, the loop after the popup sets it off again, and
    // its handler then sees the state from before the click.
    for (auto it = Actions().cbegin(); it != Actions().cend(); ++it)
        if (it.value() && it.value()->isCheckable()) checks[it.key()] = it.value()->isChecked();
    QAction* chosen = nullptr;
    // The hook stands in for exec and returns the chosen action, or null for none. Otherwise left
    // alone decides the place: kKeep means the pointer and ignores top, while 10, 20 opens at
    // client point 13, 23.
    if (PopupHook()) chosen = PopupHook()(menu);
    else chosen = menu->exec((left == kKeep ? QCursor::pos() : owner->mapToGlobal(QPoint(left, top))) + QPoint(3, 3));
    for (auto it = checks.cbegin(); it != checks.cend(); ++it) SetMenuChecked(it.key(), it.value());
    // The popup has closed; the window may have gone while it was open.
    if (!chosen || !menu || rt::WidgetQuiet(window) != owner) return;
    RunChosen(owner, chosen);
}

QMenu* TrayMenu(QWidget* window) {
    // Looking up File forces the tree to be built, since the copy below needs its actions.
    if (!window || window != MenuOwner() || !Action(MenuItem::File) || !RootMenu()) return nullptr;
    if (!TrayMenuStore()) {
        auto* tray = new QMenu(window);
        for (QAction* item : RootMenu()->actions()) MirrorItem(tray, item, window);
        TrayMenuStore() = tray;
    }
    return TrayMenuStore();
}

void SetPopupMenuHook(std::function<QAction*(QMenu*)> hook) { PopupHook() = std::move(hook); }
