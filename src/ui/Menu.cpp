#include "ui/Menu.h"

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

QAction* Action(MenuItem item) {
    if (!RootMenu() && MenuOwner()) BuildMenu(MenuOwner());
    return Actions().value(item);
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
    MenuOwner() = window;
    RootMenu() = nullptr;
    Actions().clear();
}

bool MenuChecked(MenuItem item) {
    QAction* a = Action(item);
    return a && a->isChecked();
}

void SetMenuChecked(MenuItem item, bool checked) {
    if (QAction* a = Action(item)) a->setChecked(checked);
}

bool MenuDisabled(MenuItem item) {
    QAction* a = Action(item);
    return a && !a->isEnabled();
}

void SetMenuDisabled(MenuItem item, bool disabled) {
    if (QAction* a = Action(item)) a->setEnabled(!disabled);
}

bool MenuVisible(MenuItem item) {
    QAction* a = Action(item);
    return a && a->isVisible();
}

void SetMenuHandler(MenuItem item, std::function<void()> handler) {
    MenuHandlers()[item] = std::move(handler);
}

void PopupMenu(ControlRef window, MenuItem item) {
    QWidget* owner = rt::Widget(window);
    QAction* root = Action(item);
    if (!owner || !root || !root->menu() || !RootMenu()) return;
    QPointer<QMenu> menu = root->menu();
    // The commands own the check marks: undo the toggle Qt makes on its own.
    QMap<MenuItem, bool> checks;
    for (auto it = Actions().cbegin(); it != Actions().cend(); ++it)
        if (it.value() && it.value()->isCheckable()) checks[it.key()] = it.value()->isChecked();
    QAction* chosen = nullptr;
    if (PopupHook()) chosen = PopupHook()(menu);
    else chosen = menu->exec(QCursor::pos() + QPoint(3, 3));
    for (auto it = checks.cbegin(); it != checks.cend(); ++it) SetMenuChecked(it.key(), it.value());
    // The popup has closed; the window may have gone while it was open.
    if (!chosen || !menu || rt::WidgetQuiet(window) != owner) return;
    bool ok = false;
    const auto chosenItem = MenuItem(chosen->data().toInt(&ok));
    if (!ok) return;
    if (auto handler = MenuHandlers().value(chosenItem)) {
        // The window is the event's source while a menu command runs.
        rt::Raise(owner, handler);
    }
}

void SetPopupMenuHook(std::function<QAction*(QMenu*)> hook) { PopupHook() = std::move(hook); }
