#include "ui/BoardView.h"

#include "ui/Accessible.h"
#include "ui/Registry.h"
#include "ui/TileLabel.h"
#include "ui/Widgets.h"

#include <QKeyEvent>
#include <algorithm>

namespace {

// One board at a time: MainWindow's.
QPointer<BoardView>& Current() {
    static QPointer<BoardView> board;
    return board;
}

// The keys the board answers; the others go on to the window (Esc, F1, the
// menu keys) or to Tab's focus change.
bool BoardKey(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_Space: case Qt::Key_Return: case Qt::Key_Enter:
    case Qt::Key_Backspace: case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

}  // namespace

BoardView::BoardView(QWidget* window, int columns, int rows, QSize cell)
    : QWidget(window), columns_(columns), rows_(rows), cell_(cell) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::TabFocus);
    setGeometry(0, 0, columns * cell.width(), rows * cell.height());
    lower();
    Current() = this;
}

BoardView::~BoardView() {
    if (Current() == this) Current() = nullptr;
}

QRect BoardView::cellRect(int cell) const {
    return QRect(QPoint(cell % columns_ * cell_.width(), cell / columns_ * cell_.height()), cell_);
}

void BoardView::setCursorCell(int cell) {
    cursor_ = std::clamp(cell, 0, columns_ * rows_ - 1);
    findCursorSquare();
}

QList<TileLabel*> BoardView::squares() const {
    QList<TileLabel*> found;
    if (!parentWidget()) return found;
    for (QObject* child : parentWidget()->children()) {
        auto* label = dynamic_cast<TileLabel*>(child);
        if (label && !label->isHidden() && rt::RefOf(label).id() != 0) found.append(label);
    }
    std::stable_sort(found.begin(), found.end(), [](const TileLabel* a, const TileLabel* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    return found;
}

TileLabel* BoardView::squareAt(int row, int column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_ || !parentWidget()) return nullptr;
    const QRect rect = cellRect(row * columns_ + column);
    // The uppermost, as a click there would find it.
    const QObjectList& children = parentWidget()->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto* label = dynamic_cast<TileLabel*>(*it);
        if (label && !label->isHidden() && label->geometry() == rect && rt::RefOf(label).id() != 0) return label;
    }
    return nullptr;
}

BoardView* BoardView::of(const QWidget* label) {
    BoardView* board = Current();
    return board && label && board->parentWidget() == label->parentWidget() ? board : nullptr;
}

bool BoardView::isIn(const QWidget* window) {
    const BoardView* board = Current();
    return board && window && board->parentWidget() == window;
}

bool BoardView::marks(const TileLabel* label) {
    const BoardView* board = of(label);
    return board && board->hasFocus() && board->marked_ == label;
}

void BoardView::noticeSquare(TileLabel* label) {
    BoardView* board = of(label);
    if (!board) return;
    // Only a label that leaves or reaches the cursor's cell changes anything.
    if (board->marked_ == label || label->geometry() == board->cellRect(board->cursor_)) board->findCursorSquare();
}

void BoardView::findCursorSquare() {
    TileLabel* now = squareAt(cursor_ / columns_, cursor_ % columns_);
    if (now == marked_) return;
    if (marked_) marked_->update();
    marked_ = now;
    if (!now) return;
    now->update();
    if (hasFocus()) AnnounceFocus(now);
}

void BoardView::keyPressEvent(QKeyEvent* e) {
    if (!BoardKey(e)) {
        e->ignore();
        return;
    }
    e->accept();
    // Held down, a click key would click again and again; the mouse cannot.
    if (e->isAutoRepeat() && e->key() != Qt::Key_Left && e->key() != Qt::Key_Right && e->key() != Qt::Key_Up &&
        e->key() != Qt::Key_Down)
        return;
    rt::RaiseWith(this, &Handlers::keyDown, VirtualKeyCode(e), ModifierState(e));
}

void BoardView::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    if (marked_) marked_->update();
    rt::RaiseWith(this, &Handlers::focusIn);
    // Qt tells assistive technologies of the board's focus after this
    // returns; the square on the cursor is the focus they should end on.
    QMetaObject::invokeMethod(this, [this] {
        if (marked_ && hasFocus()) AnnounceFocus(marked_);
    }, Qt::QueuedConnection);
}

void BoardView::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    if (marked_) marked_->update();
}
