// The board as one control: the keyboard's place on MainWindow, a grid of
// cells under the squares. It paints nothing and takes no mouse input (a
// click goes to the square or the window under it, as without it); it takes
// the focus from Tab only, after the steps box, which keeps the start-up
// focus. The square standing exactly on the cursor's cell wears the focus
// mark while the board has the focus.
#pragma once

#include <QPointer>
#include <QWidget>

class TileLabel;

class BoardView : public QWidget {
public:
    BoardView(QWidget* window, int columns, int rows, QSize cell);
    ~BoardView() override;

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    QSize cellSize() const { return cell_; }
    QRect cellRect(int cell) const;
    int cursorCell() const { return cursor_; }
    void setCursorCell(int cell);

    // The square on the cursor's cell, if any.
    TileLabel* cursorSquare() const { return marked_; }
    // The squares on the board (the shown labels beside it), in reading
    // order of where they stand now.
    QList<TileLabel*> squares() const;
    // The square standing exactly on a cell.
    TileLabel* squareAt(int row, int column) const;

    // The board of a label's window, if it has one.
    static BoardView* of(const QWidget* label);
    // Whether the window holds the board.
    static bool isIn(const QWidget* window);
    // Whether the label wears the focus mark now.
    static bool marks(const TileLabel* label);
    // A label moved, was shown or hidden: the cursor's square may change.
    static void noticeSquare(TileLabel* label);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent*) override {}

private:
    void findCursorSquare();

    int columns_, rows_;
    QSize cell_;
    int cursor_ = 0;
    QPointer<TileLabel> marked_;
};
