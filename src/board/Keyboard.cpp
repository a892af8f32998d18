/*
 * Moves a cursor over the cells of the board and turns keys into clicks on the square under it.
 * The cursor is one index, game.cursorCell, counted row by row from the top left. No map of the
 * squares is kept: it is read from the controls into a Cells value each time, so removals and
 * swaps need no bookkeeping here. OnBoardKeyDown first lets Follow put the cursor on a square,
 * then steps it with CursorStep or clicks.
 */
#include "board/Keyboard.h"

#include "board/Board.h"
#include "board/GameState.h"
#include "ui/Runtime.h"

#include <tuple>

namespace {

constexpr int kBackspace = 8, kEnter = 13, kSpace = 32, kLeft = 37, kUp = 38, kRight = 39, kDown = 40,
              kDelete = 46, kMenuKey = 93, kF1 = 112, kF10 = 121;
// The whole modifier value is compared with this, so F10 with Shift and a further modifier does
// nothing.
constexpr int kShiftOnly = 2;

const QString kBoard = QStringLiteral("棋盘");

ControlRef Board() { return NamedControl(Design::Main, kBoard); }

// The cells of the board and the square standing exactly on each.
struct Cells {
    int columns = 0, rows = 0;
    std::vector<bool> occupied;
    std::vector<SquareRef> square;
};

Cells ReadCells(ControlRef board) {
    Cells cells;
    cells.columns = BoardColumns(board);
    cells.rows = BoardRows(board);
    cells.occupied.assign(size_t(cells.columns * cells.rows), false);
    cells.square.assign(cells.occupied.size(), SquareRef());
    for (const SquareRef s : FindSquaresByNumber(1, 100)) {
        const int w = ControlWidth(s), h = ControlHeight(s), x = ControlLeft(s), y = ControlTop(s);
        // A square counts when its position is a whole multiple of its own size: at width 50, left
        // 100 is column 2, while left 120 is skipped. The size tests come first to keep zero out
        // of the divisions.
        if (w <= 0 || h <= 0 || x % w != 0 || y % h != 0 || !IsVisible(s)) continue;   // between cells
        const int column = x / w, row = y / h;
        // A left of -50 passes the remainder test and gives column -1, so the range is checked
        // before indexing.
        if (column < 0 || column >= cells.columns || row < 0 || row >= cells.rows) continue;
        const size_t cell = size_t(row * cells.columns + column);
        cells.occupied[cell] = true;
        cells.square[cell] = s;
    }
    return cells;
}

bool AnyOccupied(const Cells& cells) {
    for (bool o : cells.occupied)
        if (o) return true;
    return false;
}

// Puts the cursor on a square: its cell, or the nearest square's.
Cells Follow(ControlRef board) {
    Cells cells = ReadCells(board);
    if (cells.occupied.empty()) return cells;
    // NearestOccupied hands an index outside the grid back unchanged, so such an index is reset to
    // the first cell beforehand.
    if (game.cursorCell < 0 || game.cursorCell >= int(cells.occupied.size())) game.cursorCell = 0;
    if (AnyOccupied(cells)) game.cursorCell = NearestOccupied(cells.occupied, cells.columns, game.cursorCell);
    SetBoardCursor(board, game.cursorCell);
    return cells;
}

void OpenMenuFromKeyboard() {
    const ControlRef window = MainWindow();
    const ControlRef board = Board();
    const SquareRef square = HasFocus(board) ? CursorSquare() : SquareRef();
    if (ControlExists(square))
        PopupMenuAt(window, MenuItem::File, ControlLeft(square) + ControlWidth(square) / 2,
                    ControlTop(square) + ControlHeight(square) / 2);
    else
        PopupMenuAt(window, MenuItem::File, ClientWidth(window) / 2, ClientHeight(window) / 2);
}

}  // namespace

int CursorStep(const std::vector<bool>& occupied, int columns, int cell, int dRow, int dColumn) {
    if (columns <= 0) return cell;
    const int rows = int(occupied.size()) / columns;
    int row = cell / columns, column = cell % columns;
    for (;;) {
        row += dRow;
        column += dColumn;
        // Row and column are checked separately, so a step right from the last column does not run
        // on into the next row. A step of (0, 0) would loop for ever on an empty cell and ends
        // here.
        if (row < 0 || row >= rows || column < 0 || column >= columns || (dRow == 0 && dColumn == 0)) return cell;
        if (occupied[size_t(row * columns + column)]) return row * columns + column;
    }
}

int NearestOccupied(const std::vector<bool>& occupied, int columns, int cell) {
    if (columns <= 0 || cell < 0 || cell >= int(occupied.size())) return cell;
    if (occupied[size_t(cell)]) return cell;
    const int row = cell / columns, column = cell % columns;
    int best = cell;
    std::tuple<int, int, bool, bool> bestKey{INT32_MAX, 0, false, false};
    for (int i = 0; i < int(occupied.size()); ++i) {
        if (!occupied[size_t(i)]) continue;
        const int dr = i / columns - row, dc = i % columns - column;
        // Tuples compare from the left and false sorts before true. With 10 columns and the cursor
        // on empty cell 55, cells 54, 56 and 65 all have distance 1: 65 loses by being a row away,
        // and 54 loses to 56 because its dc is negative.
        const std::tuple<int, int, bool, bool> key{dr * dr + dc * dc, dr < 0 ? -dr : dr, dc < 0, dr < 0};
        if (key < bestKey) {
            bestKey = key;
            best = i;
        }
    }
    return best;
}

// Reads the board afresh but leaves the cursor where it is. The result is also null when the board
// is missing or the index lies outside it.
SquareRef CursorSquare() {
    const ControlRef board = Board();
    if (!ControlExists(board)) return {};
    const Cells cells = ReadCells(board);
    if (game.cursorCell < 0 || game.cursorCell >= int(cells.square.size())) return {};
    return cells.square[size_t(game.cursorCell)];
}

void FollowBoardCursor() {
    const ControlRef board = Board();
    if (ControlExists(board)) Follow(board);
}

void OnBoardFocus() { FollowBoardCursor(); }

void OnBoardKeyDown(int key, int modifiers) {
    if (game.busy == 1 || modifiers != 0) return;
    const ControlRef board = Board();
    if (!ControlExists(board)) return;
    // Done before the key is looked at, so an arrow starts from an occupied cell whenever a square
    // is left.
    const Cells cells = Follow(board);
    switch (key) {
    case kLeft: case kRight: case kUp: case kDown: {
        const int dRow = key == kUp ? -1 : key == kDown ? 1 : 0;
        const int dColumn = key == kLeft ? -1 : key == kRight ? 1 : 0;
        game.cursorCell = CursorStep(cells.occupied, cells.columns, game.cursorCell, dRow, dColumn);
        SetBoardCursor(board, game.cursorCell);
        return;
    }
    case kSpace: case kEnter: {
        // The click lands as a mouse click does: a locked "100" takes none.
        const SquareRef square = CursorSquare();
        if (ControlExists(square)) ClickControl(square);
        return;
    }
    case kBackspace: case kDelete:
        // Only a pending selection is cancelled; with none the right click's
        // other meaning, the menu, is the menu keys' business.
        if (game.firstSelected == 1 && ControlExists(game.firstSquare) && !IsDisabled(game.firstSquare))
            ClickControl(game.firstSquare, true);
        return;
    default:
        return;
    }
}

void OnMainWindowKeyDown(int key, int modifiers) {
    if (key == kF1 && modifiers == 0) ShowRules();
    else if ((key == kMenuKey && modifiers == 0) || (key == kF10 && modifiers == kShiftOnly)) OpenMenuFromKeyboard();
}
