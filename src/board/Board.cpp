/*
 * Lays out the hundred numbered squares, sizes the window around them and starts games over.
 * BuildBoard places each copy by measuring the one before it; NewGame clears the old squares,
 * calls BuildBoard and then zeroes the counters. Other events can run during the rules box and the
 * event pumps, so both functions check afterwards that the window still exists.
 */
#include "board/Board.h"

#include "board/GameState.h"
#include "board/Hint.h"
#include "board/Keyboard.h"
#include "ui/Runtime.h"

GameState game;

namespace {

const QString kTemplate = QStringLiteral("数");
const QString kStepsBox = QStringLiteral("编辑框步骤");
const QString kTrayTip = QStringLiteral("TavmirQuenda - 智力游戏");

const QString kRules[] = {
    QStringLiteral("以纵横的方式，将任意两个数字方格对调（分别点击两个方格），并相加其数值，如有超过一百的，再减去一百，得最后结果，并据此隐匿去结果数值对应的方格。"),
    QStringLiteral("游戏不限时间，直到将全部方格全部消去或用户自己选择终止，游戏才算结束。"),
    QStringLiteral("总共有 100 个方格，以消掉全部为最终的获胜！"),
    QStringLiteral("为了避免懒惰型的“一百溜”作弊行为（就是一直用 100 跟其他匹配），故限定每间隔 2 次以上 100 以外数的对调之后，100 才允许被参与对调一次。"),
    QStringLiteral("消掉全部的最后对弈：台面上只剩下两个可以对调的方格，并且此两格的相加等于一百，如此才可以两个同时消散，力捧全球冠军之杯！"),
    QStringLiteral("游戏以方格多寡和所用时间而分优劣，方格越少以及使用的时间越短代表成绩越高。"),
    QStringLiteral("游戏方法：右键点击菜单项“新游戏”可以开始新的一局，然后点击任意格可以正式开始游戏并计时，右键点击菜单项“终止清算”可以结束游戏并计算您的当前游戏成绩！"),
};

}  // namespace

void ShowRules() {
    QStringList paragraphs;
    for (const QString& p : kRules) paragraphs << p;
    ShowMessage(paragraphs.join(QStringLiteral("\r\n\r\n")), msg::kExclamation | msg::kOk);
}

void CentreMainWindow() {
    const ControlRef window = MainWindow();
    if (!ControlExists(window)) return;
    const double width = ControlWidth(window), height = ControlHeight(window);
    // The 30 taken from the height lifts the window by 15: with a screen 1080 high and a window
    // 600 high, the top is (1080 - 600 - 30) / 2 = 225 instead of 240.
    MoveControl(window, int((ScreenWidth() - width) / 2), int((ScreenHeight() - height - 30) / 2));
}

void BuildBoard() {
    const ControlRef window = MainWindow();
    const ControlRef templ = NamedControl(Design::Main, kTemplate);
    const ControlRef steps = NamedControl(Design::Main, kStepsBox);
    if (!ControlExists(window) || !ControlExists(templ)) return;

    int x = 0, y = 0;
    SquareRef last;
    for (int n = 1; n <= 100; ++n) {
        const SquareRef square = CopyControl(templ);
        MoveControl(square, x, y);
        // Square 7 shows "07" but carries the tag "7".
        SetCaption(square, n < 10 ? QStringLiteral("0") + ToText(n) : ToText(n));
        SetTag(square, ToText(n));
        SetVisible(square, true);
        x = ControlLeft(square) + ControlWidth(square);
        if (n % 10 == 0) {
            x = 0;
            y = ControlTop(square) + ControlHeight(square);
        }
        last = square;
    }

    // What the frame adds to the client area. Without it the resize below would leave too little
    // room for the squares and the steps box.
    const int frameWidth = ControlWidth(window) - ClientWidth(window);
    const int frameHeight = ControlHeight(window) - ClientHeight(window);
    MoveControl(steps, ControlLeft(last) + ControlWidth(last), 0);
    MoveControl(window, kKeep, kKeep, ControlWidth(steps) + ControlLeft(steps) + frameWidth,
                ControlHeight(last) + ControlTop(last) + frameHeight);
    // The client height fits the ten rows only after the window's resize, so the steps box is
    // stretched last.
    MoveControl(steps, kKeep, kKeep, kKeep, ClientHeight(window));
    CentreMainWindow();

    // The flag is stored before the box opens, so the rules count as shown even if the program
    // ends while the box waits.
    if (ReadSettingText(kSettingsRoot, kFirstStartPath) != kFirstStartDone) {
        WriteSettingValue(kSettingsRoot, kFirstStartPath, kFirstStartDone);
        ShowRules();
    }
    // The rules box is a wait: the program may be ending now.
    if (!ControlExists(window)) return;
    SetCaption(window, kTitle);
    // Three is the count at which the analysis treats "100" as free (kFreeLock), so a new board
    // starts with "100" playable.
    game.swapsSinceHundred = 3;
    SetTrayIcon(window, WindowIconFile(window), kTrayTip);
}

void NewGame() {
    // Comes first so that a blinking hint stops writing to its squares while they still exist, and
    // no verdict on the old board is delivered later.
    DiscardAnalysis();
    const ControlList squares = FindSquaresByNumber(1, 100);
    for (const SquareRef square : squares) {
        Destroy(square);
        ProcessPendingEvents();
    }
    // A new game run from inside those event pumps has built a board of its
    // own meanwhile: clear it too, so that only one board ever stands.
    for (const SquareRef square : FindSquaresByNumber(1, 100)) Destroy(square);
    if (!ControlExists(MainWindow())) return;
    BuildBoard();
    game.gameStartTime = 0;
    SetMenuDisabled(MenuItem::Settle, true);
    SetEditText(NamedControl(Design::Main, kStepsBox), QString());
    game.eliminatingMoves = 0;
    game.totalMoves = 0;
    game.removedCount = 0;
    FollowBoardCursor();
}
