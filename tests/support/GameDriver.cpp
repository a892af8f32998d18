/*
 * Runs the game inside a test process, feeding it synthetic mouse input and recording the sounds
 * it plays and the menus it opens. StartGame installs three hooks: the pump hook runs due At
 * entries, the sound hook fills PlayedCues, and the popup hook answers menus from queued choices.
 * These queues and records are function-local statics that outlive a single game, so EndGame
 * empties them.
 */
#include "support/GameDriver.h"

#include "app/Program.h"
#include "board/Board.h"
#include "board/GameState.h"
#include "support/TestSupport.h"
#include "ui/Registry.h"
#include "ui/Runtime.h"
#include "ui/TestHooks.h"

#include <QAction>
#include <QMenu>
#include <QWindow>
#include <deque>

namespace {

// The time is absolute on the virtual clock: At(50, fn) called at uptime 1000 stores 1050.
struct Scheduled {
    qint64 at;
    std::function<void()> fn;
};
std::vector<Scheduled>& Schedule() {
    static std::vector<Scheduled> schedule;
    return schedule;
}

int deadAccessesAtStart = 0;

std::deque<QString>& MenuChoices() {
    static std::deque<QString> choices;
    return choices;
}

// Entries that fall due in the same pump run in the order they were added, not by time: one set
// for 30 and added first runs before one set for 20.
void RunDue() {
    // Take due entries out first: an action may schedule more or pump again.
    std::vector<std::function<void()>> due;
    auto& s = Schedule();
    for (auto it = s.begin(); it != s.end();) {
        if (it->at <= UptimeMs()) {
            due.push_back(std::move(it->fn));
            // erase already returns the next entry, so advancing here as well would skip one.
            it = s.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& fn : due) fn();
}

// Searches depth first and returns the first match, testing a submenu's own caption before the
// items inside it.
QAction* FindAction(QMenu* menu, const QString& caption) {
    for (QAction* a : menu->actions()) {
        if (a->text() == caption) return a;
        if (a->menu())
            if (QAction* inner = FindAction(a->menu(), caption)) return inner;
    }
    return nullptr;
}

void InstallHooks() {
    SetPumpHook(RunDue);
    SetSoundObserver([](const QByteArray& data) {
        for (Cue c : {Cue::Click, Cue::Swap, Cue::Refused, Cue::Removal, Cue::Victory, Cue::Cancel, Cue::Hover})
            if (data.constData() == CueData(c).constData() || data == CueData(c)) {
                PlayedCues().append(c);
                return;
            }
    });
    // Records top-level captions only, although a choice may lie in a submenu. A queued choice is
    // used up even when its item is missing or disabled; the popup then counts as dismissed.
    SetPopupMenuHook([](QMenu* menu) -> QAction* {
        QStringList captions;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) captions << a->text();
        OpenedMenus().append(captions);
        if (MenuChoices().empty()) return nullptr;
        const QString wanted = MenuChoices().front();
        MenuChoices().pop_front();
        QAction* a = FindAction(menu, wanted);
        return a && a->isEnabled() ? a : nullptr;
    });
}

}  // namespace

void StartGame(bool firstStartDone) {
    InstallHooks();
    ResetEnding();
    if (firstStartDone) WriteSettingValue(kSettingsRoot, kFirstStartPath, kFirstStartDone);
    QVERIFY(InitProgram());
    ProcessPendingEvents();
    // The count is never reset here, so a baseline is kept; accesses during startup fall before
    // it.
    deadAccessesAtStart = DeadControlAccesses();
}

void EndGame() {
    // No test may have read or written a control that was gone.
    const int deadAccesses = DeadControlAccesses() - deadAccessesAtStart;
    Destroy(MainWindow());
    ProcessPendingEvents();
    ProcessPendingEvents();
    ResetEnding();
    game = GameState{};
    ClearScheduled();
    ClearCues();
    ClearMessageAnswers();
    MenuChoices().clear();
    OpenedMenus().clear();
    ShownMessages().clear();
    // Compared last because a failing QCOMPARE returns at once and would skip the resets above,
    // leaking state into the next test.
    QCOMPARE(deadAccesses, 0);
}

QWidget* WidgetOf(ControlRef ref) { return rt::WidgetQuiet(ref); }

SquareRef Square(int number) {
    const ControlList found = FindSquaresByNumber(number, number);
    return found.count() ? found.at(0) : SquareRef();
}

int SquaresOnBoard() { return FindSquaresByNumber(1, 100).count(); }

ControlRef StepsBox() { return NamedControl(Design::Main, QStringLiteral("编辑框步骤")); }

QString MainCaption() { return Caption(MainWindow()); }

void ClickSquare(int number, Qt::MouseButton button) {
    QWidget* w = WidgetOf(Square(number));
    QVERIFY2(w, qPrintable(QStringLiteral("square %1 is not on the board").arg(number)));
    QTest::mouseClick(w, button, Qt::NoModifier, QPoint(25, 25));
}

// Goes to the native window, so Qt picks the widget under the point, whereas ClickSquare addresses
// the square's widget directly.
void ClickWindowAt(QPoint clientPos, Qt::MouseButton button) {
    QWidget* w = WidgetOf(MainWindow());
    QVERIFY(w && w->windowHandle());
    QTest::mouseClick(w->windowHandle(), button, Qt::NoModifier, clientPos);
}

void MoveMouseOver(int number) {
    QWidget* w = WidgetOf(Square(number));
    QVERIFY(w);
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), w->mapToGlobal(QPointF(20, 20)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// Advances in steps of 10, so it can overshoot: RunFor(25) takes three steps if nothing else moves
// the clock.
void RunFor(qint64 ms) {
    const qint64 end = UptimeMs() + ms;
    while (UptimeMs() < end) {
        SleepMs(10);
        ProcessPendingEvents();
    }
}

void At(qint64 afterMs, std::function<void()> fn) { Schedule().push_back({UptimeMs() + afterMs, std::move(fn)}); }

void ClearScheduled() { Schedule().clear(); }

QList<Cue>& PlayedCues() {
    static QList<Cue> cues;
    return cues;
}

void ClearCues() { PlayedCues().clear(); }

// Choices are used first in, first out, one for each popup.
void QueueMenuChoice(const QString& caption) { MenuChoices().push_back(caption); }

QList<QStringList>& OpenedMenus() {
    static QList<QStringList> menus;
    return menus;
}
