/*
 * Stands between refs and Qt widgets: a call looks its ref up in the rt registry, casts the widget
 * to the type the property needs, then reads or changes it. Where lookup or cast fails, getters
 * return 0, empty, false or kNoColour and setters do nothing, so a ref may be used after its
 * control is gone. CopyControl, Destroy and FindSquaresByNumber work on the registry entries,
 * whose window id and control list tie controls to their window. No widget pointer is kept between
 * calls.
 */
#include "ui/Control.h"

#include "ui/BoardView.h"
#include "ui/Message.h"
#include "ui/Registry.h"
#include "ui/TileLabel.h"
#include "ui/Widgets.h"
#include "ui/X11Frame.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace {

constexpr int kMaxPos = 32627;

TileLabel* Label(ControlRef ref) { return dynamic_cast<TileLabel*>(rt::Widget(ref)); }

// Reads the tag as the runtime does: leading blanks, an optional sign, then
// the digits up to the first other character; no digits read as 0.
qint64 TagNumber(const QString& tag) {
    // Examples: " -12a" reads as -12, "+7" as 7, and "" or "abc" as 0.
    int i = 0;
    while (i < tag.size() && (tag[i] == u' ' || tag[i] == u'\t')) ++i;
    bool negative = false;
    if (i < tag.size() && (tag[i] == u'+' || tag[i] == u'-')) negative = tag[i++] == u'-';
    qint64 value = 0;
    for (; i < tag.size() && tag[i] >= u'0' && tag[i] <= u'9'; ++i) {
        value = value * 10 + (tag[i].unicode() - u'0');
        // Stopping here keeps a long run of digits from overflowing: "99999999999" ends at
        // 9999999999, already above any int upper bound a search can pass.
        if (value > INT32_MAX) break;
    }
    return negative ? -value : value;
}

}  // namespace

ControlRef ControlList::at(int index) const {
    if (index < 0 || index >= count()) FatalRuntimeError(5, QStringLiteral("数据或数组类型不匹配"));
    return refs_[index];
}

bool ControlExists(ControlRef ref) { return rt::Find(ref) != nullptr; }

ControlRef EventControl() { return rt::CurrentEventControl(); }

void Destroy(ControlRef ref) {
    rt::Entry* e = rt::Find(ref);
    if (!e) return;
    // A nonzero window id marks a control inside a window; the windows themselves are registered
    // with 0.
    if (e->window) rt::RemoveControl(ref);
    else rt::RequestClose(ref);
}

ControlRef CopyControl(ControlRef templ) {
    rt::Entry* e = rt::Find(templ);
    auto* source = e ? dynamic_cast<TileLabel*>(e->widget.data()) : nullptr;
    // Only a label that belongs to a window can be copied; anything else yields a null ref.
    if (!source || !e->window) return {};
    auto* copy = new TileLabel(source->parentWidget());
    copy->copyLookFrom(*source);
    copy->move(source->pos());
    copy->stackUnder(source);
    const quint64 window = e->window;
    const QVector<quint64>& list = rt::Find(ControlRef(window))->controls;
    // The template's own position in the window's list goes to Register with the copy, because
    // searches return controls in list order.
    const int index = int(list.indexOf(templ.id()));
    // A copy shares the template's handlers but not its design name.
    const ControlRef ref = rt::Register(copy, e->design, QString(), e->handlers, window, index);
    // Shown only after Register: BoardView skips labels that have no ref yet, so a copy shown
    // earlier could not be found as the cursor's square.
    copy->setVisible(!source->isHidden());
    return ref;
}

void MoveControl(ControlRef ref, int left, int top, int width, int height) {
    QWidget* w = rt::Widget(ref);
    if (!w) return;
    const bool window = w->isWindow();
    // Windows are measured with their frame, in screen coordinates, and controls within their
    // parent; ControlLeft and its siblings read back the same way.
    const QRect now = window ? w->frameGeometry() : w->geometry();
    auto keep = [](int v, int current, bool sizeArg) {
        // -1 keeps only a size, since it is a valid position: left -1 really moves the control to
        // x = -1.
        return v == kKeep || (sizeArg && v == -1) ? current : v;
    };
    // Out-of-range values are clamped, not refused: left 40000 becomes 32627, and a width of -5
    // becomes 0.
    const int x = std::clamp(keep(left, now.x(), false), -kMaxPos, kMaxPos);
    const int y = std::clamp(keep(top, now.y(), false), -kMaxPos, kMaxPos);
    const int cx = std::clamp(keep(width, now.width(), true), 0, kMaxPos);
    const int cy = std::clamp(keep(height, now.height(), true), 0, kMaxPos);
    if (QPoint(x, y) != now.topLeft()) {
        // The cast relies on each registered top-level widget being a GameWindow, as both designed
        // windows are.
        if (window) static_cast<GameWindow*>(w)->placedByProgram();
        w->move(x, y);
    }
    if (QSize(cx, cy) == now.size()) return;
    if (window) {
        // Outer size requested: the client area is what remains inside the frame.
        const QSize extra = static_cast<GameWindow*>(w)->frameExtra();
        // For example, an outer 343 x 63 with 6 x 23 taken by the frame leaves a client area of
        // 337 x 40. The size is set as fixed, so the user still cannot resize the window.
        w->setFixedSize(std::max(0, cx - extra.width()), std::max(0, cy - extra.height()));
    } else {
        w->resize(cx, cy);
    }
}

void Reparent(ControlRef ref, ControlRef window) {
    QWidget* w = rt::Widget(ref);
    QWidget* parent = rt::Widget(window);
    if (!w || !parent) return;
    if (w->parentWidget() != parent) {
        // setParent hides the widget, so its own hidden flag is saved first and put back
        // afterwards.
        const bool hidden = w->isHidden();
        w->setParent(parent);
        w->setVisible(!hidden);
    }
    // Also done when the parent is unchanged, so the call then just brings the control to the top.
    w->raise();
}

void ClickControl(ControlRef ref, bool rightButton) {
    QWidget* w = rt::Widget(ref);
    if (!w || !w->isEnabled() || w->isHidden()) return;
    rt::RaiseWith(w, rightButton ? &Handlers::rightUp : &Handlers::leftUp);
}

bool HasFocus(ControlRef ref) {
    QWidget* w = rt::Widget(ref);
    return w && w->hasFocus();
}

static BoardView* Board(ControlRef ref) { return dynamic_cast<BoardView*>(rt::Widget(ref)); }

void SetBoardCursor(ControlRef board, int cell) {
    // setCursorCell clamps the cell: on a 10 x 10 board, 120 lands on 99 and -1 on 0.
    if (BoardView* b = Board(board)) b->setCursorCell(cell);
}
int BoardColumns(ControlRef board) {
    BoardView* b = Board(board);
    return b ? b->columns() : 0;
}
int BoardRows(ControlRef board) {
    BoardView* b = Board(board);
    return b ? b->rows() : 0;
}

int ControlLeft(ControlRef ref) {
    QWidget* w = rt::Widget(ref);
    return !w ? 0 : w->isWindow() ? w->frameGeometry().x() : w->x();
}
int ControlTop(ControlRef ref) {
    QWidget* w = rt::Widget(ref);
    return !w ? 0 : w->isWindow() ? w->frameGeometry().y() : w->y();
}
int ControlWidth(ControlRef ref) {
    QWidget* w = rt::Widget(ref);
    return !w ? 0 : w->isWindow() ? w->frameGeometry().width() : w->width();
}
int ControlHeight(ControlRef ref) {
    QWidget* w = rt::Widget(ref);
    return !w ? 0 : w->isWindow() ? w->frameGeometry().height() : w->height();
}

QString Caption(ControlRef ref) {
    QWidget* w = rt::Widget(ref);
    if (!w) return {};
    if (auto* label = dynamic_cast<TileLabel*>(w)) return label->caption();
    if (auto* button = dynamic_cast<QAbstractButton*>(w)) return button->text();
    if (auto* box = dynamic_cast<StepsBox*>(w)) return box->text();
    // Windows end up here, so their caption is the title; SetCaption tests the types in the same
    // order.
    return w->windowTitle();
}

void SetCaption(ControlRef ref, const QString& text) {
    QWidget* w = rt::Widget(ref);
    if (!w) return;
    if (auto* label = dynamic_cast<TileLabel*>(w)) label->setCaption(text);
    else if (auto* button = dynamic_cast<QAbstractButton*>(w)) button->setText(text);
    else if (auto* box = dynamic_cast<StepsBox*>(w)) box->setText(text);
    else w->setWindowTitle(text);
}

QString Tag(ControlRef ref) {
    QWidget* w = rt::Widget(ref);
    if (!w) return {};
    if (auto* label = dynamic_cast<TileLabel*>(w)) return label->tag();
    // Widgets other than labels keep the tag in this dynamic property. FindSquaresByNumber reads
    // it under the same name, so the two must change together.
    return w->property("tqTag").toString();
}

void SetTag(ControlRef ref, const QString& tag) {
    QWidget* w = rt::Widget(ref);
    if (!w) return;
    if (auto* label = dynamic_cast<TileLabel*>(w)) label->setTag(tag);
    else w->setProperty("tqTag", tag);
}

bool IsVisible(ControlRef ref) {
    QWidget* w = rt::Widget(ref);
    // Tests the control's own flag, not whether it is on screen: a control shown inside a hidden
    // window still counts as visible.
    return w && !w->isHidden();
}

void SetVisible(ControlRef ref, bool visible) {
    if (QWidget* w = rt::Widget(ref)) w->setVisible(visible);
}

bool IsDisabled(ControlRef ref) {
    QWidget* w = rt::Widget(ref);
    // Qt counts the parents in, so a control also reads as disabled while its window is.
    return w && !w->isEnabled();
}

void SetDisabled(ControlRef ref, bool disabled) {
    if (QWidget* w = rt::Widget(ref)) w->setEnabled(!disabled);
}

int BorderStyle(ControlRef ref) {
    TileLabel* l = Label(ref);
    return l ? l->borderStyle() : 0;
}
void SetBorderStyle(ControlRef ref, int style) {
    if (TileLabel* l = Label(ref)) l->setBorderStyle(style);
}
int GradientMode(ControlRef ref) {
    TileLabel* l = Label(ref);
    return l ? l->gradientMode() : 0;
}
void SetGradientMode(ControlRef ref, int mode) {
    if (TileLabel* l = Label(ref)) l->setGradientMode(mode);
}
quint32 GradientColour(ControlRef ref, int index) {
    TileLabel* l = Label(ref);
    return l ? l->gradientColour(index) : TileLabel::kNoColour;
}
void SetGradientColour(ControlRef ref, int index, quint32 colour) {
    if (TileLabel* l = Label(ref)) l->setGradientColour(index, colour);
}

void SetSelectedState(ControlRef ref, bool selected) {
    if (TileLabel* l = Label(ref)) l->setSelectedState(selected);
}

int ClientWidth(ControlRef window) {
    QWidget* w = rt::Widget(window);
    // Leaves the frame out, unlike ControlWidth, which includes it for a window.
    return w ? w->width() : 0;
}
int ClientHeight(ControlRef window) {
    QWidget* w = rt::Widget(window);
    return w ? w->height() : 0;
}

static QSize ScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The whole primary screen, including space that panels occupy; 0 x 0 when there is no screen.
    return screen ? screen->geometry().size() : QSize(0, 0);
}
int ScreenWidth() { return ScreenSize().width(); }
int ScreenHeight() { return ScreenSize().height(); }

bool IsAlwaysOnTop(ControlRef window) {
    QWidget* w = rt::Widget(window);
    if (!w) return false;
    // Asked in the order SetAlwaysOnTop may have stored it. The X11 path records only the property
    // and leaves Qt's flags stale, so the property must win; the next path changes only the
    // platform window's flag, so that comes before the widget's.
    const QVariant asked = w->property(kOnTopProperty);
    if (asked.isValid()) return asked.toBool();
    if (QWindow* handle = w->windowHandle()) return handle->flags().testFlag(Qt::WindowStaysOnTopHint);
    return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void SetAlwaysOnTop(ControlRef window, bool on) {
    QWidget* w = rt::Widget(window);
    if (!w || !w->isWindow()) return;
    QWindow* handle = w->windowHandle();
    if (handle && handle->handle() && x11::Available()) {
        // Asked of the window manager, not through Qt's flag: a changed flag
        // makes Qt recreate the X window at its next show, which window
        // managers then frame and place as a new one. A hidden window gets
        // the state when it is shown again (GameWindow::showEvent).
        w->setProperty(kOnTopProperty, on);
        if (w->isVisible()) x11::RequestKeepAbove(w, on);
    } else if (handle) {
        // Changing the flag through the platform window keeps it mapped; the
        // widget's own setWindowFlag would hide it.
        handle->setFlag(Qt::WindowStaysOnTopHint, on);
    } else {
        // No platform window exists yet, so the flag simply takes effect when one is created.
        w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    }
    // Turning the state off, or setting it on a hidden window, must not raise the window or take
    // the focus.
    if (on && w->isVisible()) {
        w->raise();
        w->activateWindow();
    }
}

QString EditText(ControlRef box) {
    auto* b = dynamic_cast<StepsBox*>(rt::Widget(box));
    return b ? b->text() : QString();
}
void SetEditText(ControlRef box, const QString& text) {
    if (auto* b = dynamic_cast<StepsBox*>(rt::Widget(box))) b->setText(text);
}
void AppendText(ControlRef box, const QString& text) {
    if (auto* b = dynamic_cast<StepsBox*>(rt::Widget(box))) b->appendText(text);
}

ControlList FindSquaresByNumber(int lo, int hi) {
    // A window whose close is pending counts as not loaded, so the list is then empty.
    rt::Entry* main = rt::Find(LoadedWindow(Design::Main));
    if (!main) return {};
    QVector<ControlRef> found;
    for (quint64 id : main->controls) {
        rt::Entry* e = rt::Find(ControlRef(id));
        auto* label = e ? dynamic_cast<TileLabel*>(e->widget.data()) : nullptr;
        const QString tag = label ? label->tag() : e ? e->widget->property("tqTag").toString() : QString();
        // A control without a tag reads as 0, so a range containing 0 takes it in, while 1..100
        // leaves it out.
        const qint64 n = TagNumber(tag);
        // The board belongs to the window as its menu does: no search finds it.
        if (e && n >= lo && n <= hi && !dynamic_cast<BoardView*>(e->widget.data())) found.append(ControlRef(id));
    }
    // The list is a snapshot of refs: destroying controls while walking it is harmless, as their
    // refs just stop existing.
    return ControlList(std::move(found));
}

int DeadControlAccesses() { return rt::DeadAccessCounter(); }
