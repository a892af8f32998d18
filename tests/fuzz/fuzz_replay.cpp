// Replays arbitrary move lists through the demonstration driver on the real
// board: offscreen, on the virtual clock, started once. An input may begin
// with a line "#<answers>": one letter per message box in turn (y 是, n 否,
// o 确定, c 取消; p, s, x press the control window's pause, stop or exit
// button while the box is open and leave it its first button; anything else
// just the first button). The rest is the move list. Inside the waits and
// after each replay the game state must stay sound.
#include "app/Program.h"
#include "board/Board.h"
#include "board/Effects.h"
#include "board/GameState.h"
#include "demo/Demo.h"
#include "support/Invariants.h"
#include "support/TestSupport.h"
#include "ui/Runtime.h"
#include "ui/Registry.h"
#include "ui/TestHooks.h"

#include <QAbstractButton>
#include <QApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QByteArray currentInput;

[[noreturn]] void Broken(const char* when, const QString& fault) {
    std::fprintf(stderr, "fuzz_replay: %s: %s\n  input: \"%s\"\n", when, qPrintable(fault),
                 currentInput.left(400).toPercentEncoding(" ,.+-#").constData());
    std::abort();
}

// The program as it runs after start-up; started again only if an input
// could ever end it.
void EnsureGame() {
    if (!IsEnding() && ControlExists(MainWindow())) return;
    ProcessPendingEvents();
    ResetEnding();
    game = GameState{};
    if (!InitProgram()) Broken("start", QStringLiteral("MainWindow did not load"));
    ProcessPendingEvents();
}

// The offscreen platform's complaints about raising and sizing, at every
// replay, would bury a fault's report.
void QuietPlatform(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg && (text.startsWith(QLatin1String("This plugin does not support")) ||
                                 text.contains(QLatin1String("systemTrayWindowChanged"))))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

void Setup() {
    static bool done = false;
    if (done) return;
    done = true;
    static int argc = 1;
    static char name[] = "fuzz_replay";
    static char* argv[] = {name, nullptr};
    qInstallMessageHandler(QuietPlatform);
    PrepareTestEnvironment();
    new QApplication(argc, argv);   // lives for the whole process
    InitTestRuntime();
    SetFatalErrorHook([](const QString& text) { Broken("fatal runtime error", text); });
    WriteSettingValue(kSettingsRoot, kFirstStartPath, kFirstStartDone);
    EnsureGame();
}

// Each input starts on a fresh board with nothing selected.
void FreshBoard() {
    EnsureGame();
    if (game.firstSelected == 1) {
        SetSquareSelected(game.firstSquare, false);
        game.firstSelected = 0;
    }
    if (game.gameStartTime != 0) NewGame();
}

void PressControlButton(const char16_t* name) {
    const ControlRef ref = NamedControl(Design::DemoControl, QString::fromUtf16(name));
    if (auto* button = qobject_cast<QAbstractButton*>(rt::WidgetQuiet(ref))) button->click();
}

void QueueAnswers(const QString& script) {
    for (QChar c : script) {
        switch (c.toLatin1()) {
        case 'y': QueueMessageAnswer(QStringLiteral("是")); break;
        case 'n': QueueMessageAnswer(QStringLiteral("否")); break;
        case 'o': QueueMessageAnswer(QStringLiteral("确定")); break;
        case 'c': QueueMessageAnswer(QStringLiteral("取消")); break;
        case 'p': QueueMessageAnswer(QString(), [] { PressControlButton(u"按钮暂停演示"); }); break;
        case 's': QueueMessageAnswer(QString(), [] { PressControlButton(u"按钮终止演示"); }); break;
        case 'x': QueueMessageAnswer(QString(), [] { PressControlButton(u"按钮退出程序"); }); break;
        default: QueueMessageAnswer(QString()); break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setup();
    currentInput = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    QString list = QString::fromUtf8(currentInput);
    ClearMessageAnswers();
    QString answers;
    if (list.startsWith(QLatin1Char('#'))) {
        const qsizetype end = list.indexOf(QLatin1Char('\n'));
        answers = list.mid(1, end < 0 ? -1 : end - 1);
        list = end < 0 ? QString() : list.mid(end + 1);
    }
    QueueAnswers(answers);
    FreshBoard();
    const int dead = DeadControlAccesses();
    if (const QString fault = IdleFault(dead); !fault.isEmpty()) Broken("before the replay", fault);

    SetPumpHook([dead, pumps = 0, paused = 0]() mutable {
        // The board itself every few pumps: counting it costs more than a pump.
        const bool withBoard = ++pumps % 16 == 0;
        if (const QString fault = MomentFault(dead, withBoard); !fault.isEmpty()) Broken("in a wait", fault);
        // A paused replay goes on after a while, as the player would have it.
        paused = game.demoState == 2 ? paused + 1 : 0;
        if (paused > 100) PressControlButton(u"按钮暂停演示");
    });
    RunDemonstration(list);
    SetPumpHook({});
    ProcessPendingEvents();
    if (const QString fault = IdleFault(dead); !fault.isEmpty()) Broken("after the replay", fault);
    if (!answers.contains(QLatin1Char('x')) && (IsEnding() || !ControlExists(MainWindow())))
        Broken("after the replay", QStringLiteral("the program ended"));
    ClearMessageAnswers();
    return 0;
}
