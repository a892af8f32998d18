/*
 * Presents the game to assistive tools through Qt's accessibility framework, as a window that
 * holds a table whose cells are the squares. Qt passes an object to the installed factory, which
 * picks an adapter by the object's dynamic type. The adapters keep no copy of the game: each
 * answer is read from the widgets when asked for. Walking down goes through child or cellAt and
 * walking up through parent, and the two directions have to agree. News travels the other way,
 * through the announce functions, which do nothing unless an assistive tool is active.
 */
#include "ui/Accessible.h"

#include "ui/BoardView.h"
#include "ui/Registry.h"
#include "ui/TileLabel.h"
#include "ui/Widgets.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <algorithm>

namespace {

// Qt creates the interface on first request, caches it and owns it, so callers must not delete it.
// Null goes in and comes out, which lets callers pass a failed lookup straight through.
QAccessibleInterface* Of(QObject* object) { return object ? QAccessible::queryAccessibleInterface(object) : nullptr; }

// MainWindow: a frame named by its caption (Qt's own reading), whose
// children are the board and the steps box. The squares are the board's.
class MainWindowAccessible : public QAccessibleWidget {
public:
    explicit MainWindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override { return int(parts().size()); }
    // QList::value yields null for an index out of range, so a bad index gives a null interface.
    QAccessibleInterface* child(int index) const override { return Of(parts().value(index)); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? int(parts().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

private:
    // Rebuilt on each call, so indexes hold only until the window's children change. Dialogs owned
    // by the window are windows themselves and drop out. A square found here is skipped because it
    // reports the board as its parent and would otherwise appear in two places. Hidden widgets
    // stay in the list.
    QList<QWidget*> parts() const {
        QList<QWidget*> found;
        // Qt reorders this list when a widget is raised or lowered, so the board's place in it
        // cannot be relied on.
        for (QObject* o : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && !w->isWindow() && !dynamic_cast<TileLabel*>(w)) found.append(w);
        }
        // The board first: it stands left of the steps box.
        std::stable_partition(found.begin(), found.end(), [](QWidget* w) { return dynamic_cast<BoardView*>(w); });
        return found;
    }
};

// The board: a table of rows x columns cells; the squares on it are its
// cells, in reading order of where they stand. A cell whose square was
// removed has none.
class BoardAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit BoardAccessible(BoardView* board) : QAccessibleWidget(board, QAccessible::Table) {}

    // The cast needs no check because the factory builds this adapter for a BoardView only.
    BoardView* board() const { return static_cast<BoardView*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return QStringLiteral("棋盘");
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Its square holds the focus, the board only while none stands there.
        if (board()->hasFocus() && board()->cursorSquare()) s.focused = false;
        return s;
    }
    // The table base lies at a different address from the object itself, and the caller casts the
    // void pointer straight back to that base. Hence the cast before the pointer loses its type.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    // Hides the focus action the base class may offer: the squares are what the user acts on.
    QStringList actionNames() const override { return {}; }

    // Children are squares, not cells. Once some are removed, an index no longer converts to a row
    // and column by division; cellAt takes those directly.
    int childCount() const override { return int(board()->squares().size()); }
    QAccessibleInterface* child(int index) const override { return Of(board()->squares().value(index)); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        return int(board()->squares().indexOf(dynamic_cast<TileLabel*>(child->object())));
    }
    // x and y are screen coordinates, as is rect(). A point over an empty cell finds nothing.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (TileLabel* square : board()->squares())
            if (QAccessibleInterface* i = Of(square); i && i->rect().contains(x, y)) return i;
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        return board()->hasFocus() ? Of(board()->cursorSquare()) : nullptr;
    }

    // The table.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override { return Of(board()->squareAt(row, column)); }
    // Counted from the list itself, so the number and the cells cannot disagree.
    int selectedCellCount() const override { return int(selectedCells().size()); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        for (TileLabel* square : board()->squares())
            if (square->selectedState()) cells.append(Of(square));
        return cells;
    }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    // Selection exists for single squares only. No row or column is ever reported as selected, and
    // the select calls return false to say that nothing changed.
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return board()->columns(); }
    int rowCount() const override { return board()->rows(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Nothing is cached here, so there is nothing to bring up to date.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}
};

// A square: a cell named by its caption; disabled while locked, selected
// while it is the pending first square, focused while the keyboard's cursor
// is on it. Its press action is a left click.
class SquareAccessible : public QAccessibleWidget, public QAccessibleTableCellInterface {
public:
    explicit SquareAccessible(TileLabel* square) : QAccessibleWidget(square, QAccessible::Cell) {}

    TileLabel* square() const { return static_cast<TileLabel*>(widget()); }
    // Looked up on each call and may be null, so parent, columnIndex and rowIndex each have an
    // answer for that case.
    BoardView* board() const { return BoardView::of(square()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return square()->caption();
        return QAccessibleWidget::text(t);
    }
    // Has to name the board, whose child list holds this square; otherwise going down to a square
    // and up again would end somewhere else.
    QAccessibleInterface* parent() const override {
        if (BoardView* b = board()) return Of(b);
        return QAccessibleWidget::parent();
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = square()->selectedState();
        s.focusable = true;
        // Replaces the widget's own focus flag, since the keyboard focus belongs to the board
        // while its cursor marks a square.
        s.focused = BoardView::marks(square());
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QStringList actionNames() const override {
        return square()->isEnabled() ? QStringList{pressAction()} : QStringList();
    }
    // Only tells the user which key does the same; no key is bound here.
    QStringList keyBindingsForAction(const QString& action) const override {
        return action == pressAction() ? QStringList{QStringLiteral("Space")} : QStringList();
    }
    void doAction(const QString& action) override {
        if (action != pressAction()) return;
        // Later, from the event loop, as a click arrives: the caller is not
        // kept waiting through the move.
        QPointer<TileLabel> target = square();
        // The square may be locked, hidden or deleted before this runs, so everything is checked
        // again then. If two presses are queued and the first locks the square, the second does
        // nothing.
        QMetaObject::invokeMethod(target, [target] {
            if (target && target->isEnabled() && target->isVisible()) rt::RaiseWith(target.data(), &Handlers::leftUp);
        }, Qt::QueuedConnection);
    }

    // The cell.
    bool isSelected() const override { return square()->selectedState(); }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    // Found from the pixel position, by whole division: with cells 40 wide, x = 120 gives column
    // 3, and so does x = 135. The cell size must not be zero.
    int columnIndex() const override {
        const BoardView* b = board();
        return b ? square()->x() / b->cellSize().width() : -1;
    }
    int rowIndex() const override {
        const BoardView* b = board();
        return b ? square()->y() / b->cellSize().height() : -1;
    }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }
};

// Null leaves the object to Qt's own interfaces. That covers a square without a board and a game
// window without one, hence the extra conditions beside the casts.
QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (auto* board = dynamic_cast<BoardView*>(object)) return new BoardAccessible(board);
    if (auto* square = dynamic_cast<TileLabel*>(object); square && BoardView::of(square))
        return new SquareAccessible(square);
    if (auto* window = dynamic_cast<GameWindow*>(object); window && BoardView::isIn(window))
        return new MainWindowAccessible(window);
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(Factory);
}

// The square is named rather than the board, because moving the cursor within the board changes no
// widget focus that Qt would report. The event can live on the stack, as it is handled before the
// call returns.
void AnnounceFocus(QWidget* square) {
    if (!QAccessible::isActive() || !square) return;
    QAccessibleEvent event(square, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

// Call it after the square's state has changed: the kind of event is read from the state as it is
// now.
void AnnounceSelected(QWidget* square) {
    if (!QAccessible::isActive() || !square) return;
    auto* label = dynamic_cast<TileLabel*>(square);
    QAccessibleEvent event(square, label && label->selectedState() ? QAccessible::SelectionAdd
                                                                   : QAccessible::SelectionRemove);
    QAccessible::updateAccessibility(&event);
}

// Call it while the widget still exists, since the event refers to it.
void AnnounceRemoved(QWidget* square) {
    if (!QAccessible::isActive() || !square) return;
    // As the board's child it is gone now, though the widget goes later.
    QAccessibleEvent event(square, QAccessible::ObjectDestroyed);
    QAccessible::updateAccessibility(&event);
}

// Call it once the new caption is set, because a tool that hears of the change asks for the name
// again.
void AnnounceNameChanged(QWidget* window) {
    if (!QAccessible::isActive() || !window) return;
    QAccessibleEvent event(window, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}
