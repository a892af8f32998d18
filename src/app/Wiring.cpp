/*
 * Fills in the handlers of the main window, its named controls and the demonstration's control
 * window, then gives the menu items their commands. InitProgram calls it before loading the main
 * window, so the handlers are in place when that window is created and its board gets built.
 */
#include "app/Wiring.h"

#include "app/Commands.h"
#include "board/Board.h"
#include "board/Hint.h"
#include "board/Hover.h"
#include "board/Keyboard.h"
#include "board/Moves.h"
#include "board/Settlement.h"
#include "demo/Demo.h"
#include "demo/Finish.h"
#include "demo/MoveList.h"
#include "ui/Runtime.h"

void BindHandlers() {
    Handlers& main = DesignHandlers(Design::Main);
    main.created = BuildBoard;
    main.rightUp = OnMainWindowRightButtonUp;
    main.tray = OnTrayEvent;
    main.framed = CentreMainWindow;   // centred again with the real frame
    main.keyDown = OnMainWindowKeyDown;

    Handlers& board = DesignHandlers(Design::Main, QStringLiteral("棋盘"));
    board.keyDown = OnBoardKeyDown;
    board.focusIn = OnBoardFocus;

    // BuildBoard copies its hundred squares from the control of this name and attaches no handlers
    // itself, so the squares' mouse handling is set up here.
    Handlers& square = DesignHandlers(Design::Main, QStringLiteral("数"));
    square.leftUp = ResolveMove;
    square.mouseMove = OnSquareMouseMove;
    square.rightUp = OnSquareRightButtonUp;

    DesignHandlers(Design::Main, QStringLiteral("编辑框步骤")).keyDown = OnStepsBoxKeyDown;

    Handlers& demo = DesignHandlers(Design::DemoControl);
    demo.created = OnDemoControlCreated;
    demo.canClose = OnDemoControlCloseQuery;
    demo.framed = PlaceDemoControl;
    DesignHandlers(Design::DemoControl, QStringLiteral("按钮终止演示")).clicked = OnStopButton;
    DesignHandlers(Design::DemoControl, QStringLiteral("按钮暂停演示")).clicked = OnPauseButton;
    DesignHandlers(Design::DemoControl, QStringLiteral("按钮退出程序")).clicked = OnExitButton;

    // OnTrayEvent calls the same function for a right click on the tray icon.
    SetFileMenuOpener(ShowFileMenu);
    SetMenuHandler(MenuItem::NewGame, ConfirmNewGame);
    SetMenuHandler(MenuItem::Settle, SettleGame);
    SetMenuHandler(MenuItem::Hint, ShowHint);
    SetMenuHandler(MenuItem::Rules, ShowRules);
    SetMenuHandler(MenuItem::About, ShowAbout);
    SetMenuHandler(MenuItem::ReleasePage, OpenReleasePage);
    SetMenuHandler(MenuItem::QuietMode, ToggleQuietMode);
    SetMenuHandler(MenuItem::KeepOnTop, ToggleKeepOnTop);
    // The lambda calls BuiltInSolution when the item is picked, not while the handlers are being
    // bound.
    SetMenuHandler(MenuItem::BuiltInSolution, [] { RunDemonstration(BuiltInSolution()); });
    SetMenuHandler(MenuItem::DemoHelp, ShowDemoHelp);
    SetMenuHandler(MenuItem::FinishDemo, DemonstrateWinFromHere);
    SetMenuHandler(MenuItem::Exit, ExitProgram);
    // An empty handler: picking this item runs no command.
    SetMenuHandler(MenuItem::CancelMenu, [] {});
}
