// Controls of the windowing runtime as the game sees them: references,
// properties, events and the control list. No Qt Widgets types leak out.
#pragma once

#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>

// Names one window or control. Null names nothing; equal refs name the same
// control; a ref outlives its control and then simply stops existing.
class ControlRef {
public:
    ControlRef() = default;
    explicit ControlRef(quint64 id) : id_(id) {}
    bool isNull() const { return id_ == 0; }
    quint64 id() const { return id_; }
    friend bool operator==(ControlRef, ControlRef) = default;

private:
    quint64 id_ = 0;
};
using SquareRef = ControlRef;

// The two designed windows.
enum class Design { Main, DemoControl };

// Event handlers of one designed control. Copies of a control share them.
struct Handlers {
    std::function<void()> created;          // window: after its controls exist, before it is shown
    std::function<bool()> canClose;         // window: closing from the frame; false keeps it open
    std::function<void()> framed;           // window: once the window manager has framed it
    std::function<void()> leftUp;           // left button released over the control
    std::function<void()> rightUp;          // right button released (window: outside every control)
    std::function<void()> mouseMove;
    std::function<void()> clicked;          // button
    // Edit box, the board, and a window for the keys its controls leave
    // (F1, the menu keys); modifiers 1 Ctrl, 2 Shift, 4 Alt.
    std::function<void(int key, int modifiers)> keyDown;
    std::function<void(int kind)> tray;     // window: 1 left click, 2 double-click, 3 right click
    std::function<void()> focusIn;          // the board: it took the keyboard focus
};

// The handlers of a designed control ("" is the window itself). Bind them
// before the window is loaded; they live for the whole process.
Handlers& DesignHandlers(Design design, const QString& controlName = {});

// Windows.
bool LoadWindow(Design design, ControlRef owner = {});
ControlRef LoadedWindow(Design design);        // null when not loaded
ControlRef MainWindow();
ControlRef NamedControl(Design design, const QString& name);  // null when not loaded

// Existence and identity.
bool ControlExists(ControlRef ref);
ControlRef EventControl();                     // the control whose handler is running

// Destroy: a control at once, a window the next time events are processed.
void Destroy(ControlRef ref);
ControlRef CopyControl(ControlRef templ);
// Any argument left at kKeep keeps its value; -1 also keeps width and height.
constexpr int kKeep = INT32_MIN;
void MoveControl(ControlRef ref, int left, int top = kKeep, int width = kKeep, int height = kKeep);
void Reparent(ControlRef ref, ControlRef window);

// Raises the control's left (or right) button-release event as a click on
// it does: the keyboard's click. A disabled control takes none, as the
// mouse finds none there.
void ClickControl(ControlRef ref, bool rightButton = false);
bool HasFocus(ControlRef ref);

// The board control "棋盘": a grid of cells over MainWindow's squares that
// takes the keyboard focus. While it has the focus, the square standing
// exactly on the cursor's cell wears the focus mark.
void SetBoardCursor(ControlRef board, int cell);   // row * columns + column
int BoardColumns(ControlRef board);
int BoardRows(ControlRef board);

// Common properties. Reading a control that does not exist gives 0 or empty.
int ControlLeft(ControlRef ref);
int ControlTop(ControlRef ref);
int ControlWidth(ControlRef ref);
int ControlHeight(ControlRef ref);
QString Caption(ControlRef ref);
void SetCaption(ControlRef ref, const QString& text);
QString Tag(ControlRef ref);
void SetTag(ControlRef ref, const QString& tag);
bool IsVisible(ControlRef ref);
void SetVisible(ControlRef ref, bool visible);
bool IsDisabled(ControlRef ref);
void SetDisabled(ControlRef ref, bool disabled);

// Label looks.
int BorderStyle(ControlRef ref);
void SetBorderStyle(ControlRef ref, int style);
int GradientMode(ControlRef ref);
void SetGradientMode(ControlRef ref, int mode);
quint32 GradientColour(ControlRef ref, int index);   // index 1..3
void SetGradientColour(ControlRef ref, int index, quint32 colour);
// Whether assistive technologies are told the label is selected.
void SetSelectedState(ControlRef ref, bool selected);

// Windows' client area and the screen.
int ClientWidth(ControlRef window);
int ClientHeight(ControlRef window);
int ScreenWidth();
int ScreenHeight();
bool IsAlwaysOnTop(ControlRef window);
void SetAlwaysOnTop(ControlRef window, bool on);

// Edit box text.
QString EditText(ControlRef box);
void SetEditText(ControlRef box, const QString& text);
void AppendText(ControlRef box, const QString& text);   // also scrolls to the end

// The controls of a window in list order, as FindSquaresByNumber returns them.
class ControlList {
public:
    ControlList() = default;
    explicit ControlList(QVector<ControlRef> refs) : refs_(std::move(refs)) {}
    int count() const { return int(refs_.size()); }
    ControlRef at(int index) const;   // fatal runtime error 5 outside 0 .. count-1
    auto begin() const { return refs_.begin(); }
    auto end() const { return refs_.end(); }

private:
    QVector<ControlRef> refs_;
};

// The existing controls of MainWindow whose tag reads as an integer in lo..hi.
ControlList FindSquaresByNumber(int lo, int hi);

// How many times the game touched a control that no longer exists (tests).
int DeadControlAccesses();
