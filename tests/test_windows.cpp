// The windows as window managers see them: the designed size kept whatever
// resizes or maximises them from outside, the tray's copy of the menu, and
// message box titles that no window manager numbers.
#include "app/Commands.h"
#include "board/Board.h"
#include "board/GameState.h"
#include "demo/Demo.h"
#include "support/GameDriver.h"
#include "support/TestSupport.h"
#include "ui/MenuBuilder.h"
#include "ui/Runtime.h"

#include <QAction>
#include <QMenu>
#include <QWindow>

namespace {

// The items of a menu as one line: captions, "-" for separators, "[x]" and
// "(off)" for check marks and disabled items, submenus in braces.
QString Describe(const QMenu* menu) {
    QStringList items;
    for (const QAction* a : menu->actions()) {
        if (!a->isVisible()) continue;
        if (a->isSeparator()) {
            items << QStringLiteral("-");
            continue;
        }
        QString item = a->text();
        if (a->isCheckable()) item += a->isChecked() ? QStringLiteral("[x]") : QStringLiteral("[ ]");
        if (!a->isEnabled()) item += QStringLiteral("(off)");
        if (a->menu()) item += QStringLiteral("{") + Describe(a->menu()) + QStringLiteral("}");
        items << item;
    }
    return items.join(QLatin1Char('|'));
}

QMenu* PopupMenuOf(QWidget* window) {
    for (QMenu* m : window->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        if (m->title() == MenuCaption(MenuItem::File)) return m;
    return nullptr;
}

QAction* Find(QMenu* menu, const QString& caption) {
    for (QAction* a : menu->actions()) {
        if (a->text() == caption) return a;
        if (a->menu())
            if (QAction* inner = Find(a->menu(), caption)) return inner;
    }
    return nullptr;
}

}  // namespace

class WindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { EndGame(); }

    // A key maximises MainWindow or makes it full screen: it returns to its
    // normal state and 564 x 500 at once. (A resize from another program is
    // checked under real window managers: offscreen, the native window keeps
    // the widget's fixed size by itself.)
    void designedSizeKept_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("maximised") << 2;
        QTest::newRow("full screen") << 3;
    }
    void designedSizeKept() {
        QFETCH(int, how);
        StartGame();
        QWidget* main = WidgetOf(MainWindow());
        QVERIFY(main);
        const QSize designed = main->size();
        QCOMPARE(designed, QSize(564, 500));
        QWindow* handle = main->windowHandle();
        handle->setWindowStates(how == 2 ? Qt::WindowMaximized : Qt::WindowFullScreen);
        QTRY_COMPARE(main->size(), designed);
        QTRY_VERIFY(!(handle->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)));
        QCOMPARE(ClientWidth(MainWindow()), 564);
        QCOMPARE(ClientHeight(MainWindow()), 500);
        // The game's own resize of its window (a new board) is not undone.
        NewGame();
        QCOMPARE(main->size(), designed);
    }

    // The tray's menu (for a tray over D-Bus) is the popup again: the same
    // items, check marks and enabled states, kept in step both ways, and a
    // chosen item runs its command once.
    void trayMenuFollowsThePopup() {
        StartGame();
        QWidget* main = WidgetOf(MainWindow());
        QMenu* tray = TrayMenu(main);
        QVERIFY(tray);
        QCOMPARE(TrayMenu(main), tray);   // built once
        QMenu* popup = PopupMenuOf(main);
        QVERIFY(popup);
        QCOMPARE(Describe(tray), Describe(popup));
        QVERIFY2(Describe(tray).contains(QStringLiteral("终止清算(off)")), qPrintable(Describe(tray)));

        SetMenuDisabled(MenuItem::Settle, false);
        SetMenuChecked(MenuItem::KeepOnTop, true);
        QCOMPARE(Describe(tray), Describe(popup));
        QVERIFY(Find(tray, QStringLiteral("保持最前"))->isChecked());
        SetMenuChecked(MenuItem::KeepOnTop, false);
        SetMenuDisabled(MenuItem::Settle, true);

        // Chosen in the tray: quiet mode toggles once, from the event loop.
        Find(tray, QStringLiteral("安静模式"))->trigger();
        QVERIFY(!MenuChecked(MenuItem::QuietMode));
        QTRY_VERIFY(MenuChecked(MenuItem::QuietMode));
        QCoreApplication::processEvents();
        QVERIFY(MenuChecked(MenuItem::QuietMode));
        QCOMPARE(Describe(tray), Describe(popup));

        // A command with a message box, from the submenu too.
        ShownMessages().clear();
        Find(tray, QStringLiteral("演示我的步骤..."))->trigger();
        QTRY_COMPARE(ShownMessages().size(), 1);
        QVERIFY(ShownMessages().first().text.contains(QStringLiteral("Ctrl + B")));
        // A disabled item does nothing.
        Find(tray, QStringLiteral("终止清算"))->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(ShownMessages().size(), 1);
    }

    // Every open box has a blank title, none equal to another's or to the
    // control window's: kwin would number equal titles ("<2>").
    void blankTitlesDiffer() {
        StartGame();
        QStringList titles;
        QueueMessageAnswer(QStringLiteral("确定"), [&] {
            QueueMessageAnswer(QStringLiteral("确定"), [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible() && w->windowTitle().trimmed().isEmpty()) titles << w->windowTitle();
            });
            ShowAbout();   // a second box while the first is open
        });
        At(30, [] { ShowAbout(); });   // while the replay's control window is open
        RunDemonstration(QStringLiteral("1,91\r\n91,11\r\n91,12\r\n"));
        ClearScheduled();
        titles.sort();
        QCOMPARE(titles.size(), 3);   // the control window and two boxes
        QCOMPARE(titles.removeDuplicates(), 0);
    }
};

TQ_TEST_MAIN(WindowsTest)
#include "test_windows.moc"
