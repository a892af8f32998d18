/*
 * Replays a move list on the live board by making the two clicks of each line through ResolveMove,
 * the next line starting when the last is done. RunDemonstrationOn holds the loop, and the
 * handlers of the control window steer it only through game.demoState: 1 runs, 2 pauses, 0 stops,
 * looked at after a played line. game.demoActive stays 1 until the loop has cleaned up, so a
 * stopped replay still blocks a new one. An observer can follow the lines and answer the questions
 * about bad ones.
 */
#include "demo/Demo.h"

#include "board/Board.h"
#include "board/GameState.h"
#include "board/Hint.h"
#include "board/Moves.h"
#include "board/Settlement.h"
#include "demo/Contacts.h"
#include "demo/MoveList.h"
#include "ui/Runtime.h"

namespace {

const QString kAlreadyRunning = QStringLiteral("当前正在演示中，请先终止当前演示再开始新的演示！");
const QString kMoveUnderWay = QStringLiteral("当前这一步尚未完成，请稍候再开始演示！");
// This and kMissing are middle parts: AskSkipLine puts the line number before them and the quoted
// line after.
const QString kOutOfRange = QStringLiteral(" 步出错(数字超出范围，最小值 1；最大值 100)：");
const QString kMissing = QStringLiteral(" 步出错(数字不存在)：");
constexpr int kKeyB = 66;
constexpr int kCtrlOnly = 1;

// Skipped goes on with the next line, Ended leaves the replay. FindSquare also returns Played,
// meaning there only that the square was found.
enum class LineResult { Played, Skipped, Ended };

// A question quotes at most this many characters of its line, so the box
// stays on screen (and quick to lay out) whatever the list holds.
constexpr int kQuotedChars = 100;

DemoObserver observer;

// The exit button destroys the main window while a replay may be running, so the loop asks this
// before it touches the board again.
bool ProgramEnding() { return IsEnding() || !ControlExists(MainWindow()); }

// Finds the square of a number, asking when it is gone.
LineResult FindSquare(int number, int lineNumber, const QString& line, SquareRef& square) {
    const ControlList found = FindSquaresByNumber(number, number);
    if (found.count() > 0) {
        square = found.at(0);
        return LineResult::Played;
    }
    return AskSkipLine(lineNumber, kMissing, line) == msg::kResultNo ? LineResult::Ended : LineResult::Skipped;
}

// The line, or its first kQuotedChars characters and "…".
QString QuotedLine(const QString& line) {
    // n counts characters and cut counts UTF-16 units; a surrogate pair moves cut by 2 and is
    // never split. A line of 100 letters comes back whole, one of 101 is cut at 100 and gets the
    // "…".
    qsizetype cut = 0;
    for (int n = 0; n < kQuotedChars && cut < line.size(); ++n)
        cut += line.at(cut).isHighSurrogate() && cut + 1 < line.size() ? 2 : 1;
    return cut == line.size() ? line : line.left(cut) + QChar(0x2026);
}

LineResult PlayLine(int lineNumber, const QString& line) {
    const MoveLine move = ParseMoveLine(line);
    if (!move.inRange())
        return AskSkipLine(lineNumber, kOutOfRange, line) == msg::kResultNo ? LineResult::Ended
                                                                            : LineResult::Skipped;
    SquareRef a, b;
    // Both squares are looked up before the first click. If the second is gone, the line is
    // dropped without leaving its first square selected, which would pair with the next line's
    // click.
    LineResult r = FindSquare(move.first, lineNumber, line, a);
    if (r != LineResult::Played) return r;
    r = FindSquare(move.second, lineNumber, line, b);
    if (r != LineResult::Played) return r;
    // ResolveMove takes its square from game.currentSquare, so it is set anew before each of the
    // two calls.
    game.currentSquare = a;
    ResolveMove();
    game.currentSquare = b;
    ResolveMove();
    return LineResult::Played;
}

}  // namespace

int AskSkipLine(int lineNumber, const QString& reason, const QString& line) {
    if (observer.skipBadLine) return observer.skipBadLine(lineNumber) ? msg::kResultYes : msg::kResultNo;
    return ShowMessage(QStringLiteral("第 ") + ToText(lineNumber) + reason + QuotedLine(line) +
                           QStringLiteral("\r\n\r\n请问是否继续自动演示？(继续则忽略此步)"),
                       msg::kExclamation | msg::kYesNo);
}

bool DemonstrationRefused() {
    // A stopped replay still finishing its line counts as running too.
    if (game.demoState != 0 || game.demoActive != 0) {
        ShowMessage(kAlreadyRunning, msg::kExclamation | msg::kOk);
        return true;
    }
    // Started from the menu in the middle of the player's move: its squares
    // are still on their way.
    if (game.busy != 0) {
        ShowMessage(kMoveUnderWay, msg::kExclamation | msg::kOk);
        return true;
    }
    return false;
}

void RunDemonstration(const QString& list) { RunDemonstrationOn(list, true); }

void RunDemonstrationOn(const QString& list, bool newGameFirst) {
    if (DemonstrationRefused()) return;
    DiscardAnalysis();
    SetMenuDisabled(MenuItem::Hint, true);
    // Both are set before the control window is loaded, because its pause and stop buttons do
    // nothing while demoActive is 0.
    game.demoActive = 1;
    game.demoState = 1;
    LoadWindow(Design::DemoControl, MainWindow());
    if (newGameFirst && game.removedCount != 0) NewGame();

    const QStringList lines = MoveListLines(list);
    for (int n = 1; n <= lines.size() && !ProgramEnding(); ++n) {
        // A win is noticed by this count changing during the line; the replay then ends even if
        // more lines follow.
        const quint64 wonBefore = GamesWon();
        if (observer.lineStarted) observer.lineStarted(n);
        const LineResult result = PlayLine(n, lines[n - 1]);
        if (result == LineResult::Played && observer.linePlayed) observer.linePlayed(n);
        if (result == LineResult::Ended) break;
        if (result == LineResult::Skipped) continue;
        // Events must be processed while paused, or the click that continues or stops the replay
        // would never arrive. The short sleep keeps the wait from using a whole processor core.
        while (game.demoState == 2 && !ProgramEnding()) {
            SleepMs(10);
            ProcessPendingEvents();
        }
        if (game.demoState == 0 || GamesWon() != wonBefore) break;
    }

    // A replay that was stopped or ran out of lines is settled too, provided that squares have
    // been removed.
    if (game.removedCount != 0 && !ProgramEnding()) SettleGame();
    game.demoState = 0;
    Destroy(LoadedWindow(Design::DemoControl));
    game.demoActive = 0;
    SetMenuDisabled(MenuItem::Hint, false);
}

// Replaces all three callbacks at once; a default DemoObserver brings the message boxes back.
void SetDemoObserver(DemoObserver o) { observer = std::move(o); }

void OnStepsBoxKeyDown(int keyCode, int modifiers) {
    // The modifiers are compared for equality, so Ctrl+Shift+B does not start a replay.
    if (keyCode == kKeyB && modifiers == kCtrlOnly) RunDemonstration(ClipboardText());
}

QString DemoHelpText() {
    const QStringList paragraphs{
        QStringLiteral("请先复制类似这样格式的文本到剪辑板："),
        QStringLiteral("1,91\r\n91,11\r\n91,12\r\n91,13"),
        QStringLiteral("然后再到步骤编辑框中按下 Ctrl + B 组合键，就可以演示您自定义的走法了"),
        QStringLiteral("PS：如果您找到了消掉全部方格的走法，欢迎连同您的个人资料一起发给作者（即时通讯号：") +
            kContactMessenger + QStringLiteral("；电子邮箱：") + kContactEmail +
            QStringLiteral("），以后的版本会把它收入成功走法集，供其他玩家观摩。"),
    };
    return paragraphs.join(QStringLiteral("\r\n\r\n"));
}

void ShowDemoHelp() { ShowMessage(DemoHelpText(), msg::kExclamation | msg::kOk); }

void OnDemoControlCreated() {
    // Placed before it is shown, so the window does not appear elsewhere first.
    PlaceDemoControl();
    SetVisible(LoadedWindow(Design::DemoControl), true);
}

void PlaceDemoControl() {
    const ControlRef main = MainWindow();
    const ControlRef demo = LoadedWindow(Design::DemoControl);
    if (demo.isNull() || main.isNull()) return;
    // With the main window at 100 and 800 wide, a control window 300 wide goes to 100 + 500 / 2 =
    // 350.
    const double left = ControlLeft(main) + (ControlWidth(main) - ControlWidth(demo)) / 2.0;
    MoveControl(demo, int(left), ControlTop(main) + ControlHeight(main));
}

void OnPauseButton() {
    if (game.demoActive == 0) return;   // a click still queued after the replay ended
    const ControlRef button = NamedControl(Design::DemoControl, QStringLiteral("按钮暂停演示"));
    // The caption serves as the switch: it names what the next click does, so it must change
    // together with demoState.
    if (Caption(button) == QStringLiteral("暂停演示")) {
        game.demoState = 2;
        SetCaption(button, QStringLiteral("继续演示"));
    } else {
        game.demoState = 1;
        SetCaption(button, QStringLiteral("暂停演示"));
    }
}

void OnStopButton() {
    if (game.demoActive == 0) return;
    game.demoState = 0;
}

void OnExitButton() { Destroy(MainWindow()); }

// Refuses the close; RunDemonstrationOn destroys the window itself when the replay is over.
bool OnDemoControlCloseQuery() { return false; }
