#include "ui/Widgets.h"

#include "ui/Accessible.h"
#include "ui/Registry.h"
#include "ui/X11Frame.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

GameWindow::GameWindow(QWidget* owner, Qt::WindowFlags flags, bool escCloses)
    : QWidget(owner, flags), escCloses_(escCloses) {}

QSize GameWindow::frameExtra() const {
    return frameGeometry().size() - geometry().size();
}

void GameWindow::setFrameHints(unsigned functions, unsigned decorations) {
    frameFunctions_ = functions;
    frameDecorations_ = decorations;
}

void GameWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) {
        // The native window exists now and is not mapped yet. A tool window
        // is a utility window, framed with a caption and a close box by
        // every window manager tried, but openbox offers to minimise one:
        // there it is a toolbar, which openbox frames the same without that
        // (mutter and metacity give a toolbar no frame at all).
        if (windowType() == Qt::Tool && x11::WindowManagerName() == QLatin1String("Openbox"))
            setAttribute(Qt::WA_X11NetWmWindowTypeToolBar);
        if (frameFunctions_) x11::SetMotifHints(this, frameFunctions_, frameDecorations_);
        // Qt writes the window's states from its own flags at the map.
        if (property(kOnTopProperty).toBool())
            QMetaObject::invokeMethod(this, [this] { x11::RequestKeepAbove(this, property(kOnTopProperty).toBool()); },
                                      Qt::QueuedConnection);
    }
    if (!e->spontaneous() && hiddenFromKnown_) {
        // Mapped next: ask for the frame's old place, and correct it once
        // placed if the window manager put it elsewhere all the same.
        if (QWindow* handle = windowHandle()) handle->setFramePosition(hiddenClient_ - frameOffset_);
        placeCorrections_ = 3;
        // The window manager may place it after the first events seen here
        // (a slow start, a late frame): look again until it has settled.
        const int show = ++showCount_;
        for (int ms : {150, 400, 1000, 2000})
            QTimer::singleShot(ms, this, [this, show, ms] {
                if (show != showCount_) return;
                returnToHiddenPlace();
                if (ms == 2000) placeCorrections_ = 0;
            });
    }
    noticeFrame();
}

// Shown again, a window is placed anew by the window manager, and some put
// it elsewhere (metacity a title bar higher, i3 a border lower, every time):
// it goes back where it stood when it was hidden.
void GameWindow::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (e->spontaneous() || !framed_) return;
    // The client's place, which Qt knows from the window manager's own
    // notices; the frame's place is derived from extents that Qt may not
    // have read again yet (openbox: off by the caption and border).
    noteFrameOffset();
    hiddenClient_ = geometry().topLeft();
    hiddenFromKnown_ = true;
    placeCorrections_ = 0;
    ++showCount_;
}

void GameWindow::noteFrameOffset() {
    if (!isVisible() || frameExtra() == QSize(0, 0)) return;
    frameOffset_ = geometry().topLeft() - frameGeometry().topLeft();
}

void GameWindow::returnToHiddenPlace() {
    // Only once framed: before that Qt reports the place it asked for.
    if (placeCorrections_ == 0 || !isVisible() || frameExtra() == QSize(0, 0)) return;
    // Back in place: done, so that later moves (a drag, a new game's
    // centring) are left alone.
    if (geometry().topLeft() == hiddenClient_) {
        placeCorrections_ = 0;
        return;
    }
    --placeCorrections_;
    // The client's place with static gravity: no frame extents involved.
    setGeometry(QRect(hiddenClient_, size()));
}

void GameWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    noticeFrame();
    if (placeCorrections_ == 0) noteFrameOffset();
    returnToHiddenPlace();
}

void GameWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    noticeFrame();
    keepDesignedSize();
}

// The windows are not resizable, but some window managers resize them all
// the same when another program or a key asks (fluxbox, icewm, i3): the size
// goes back to the designed one. Queued, so that the window manager's own
// round of events ends first; a manager that refuses sends nothing more.
void GameWindow::keepDesignedSize() {
    if (sizeCheckQueued_ || minimumSize() != maximumSize()) return;
    const bool stretched = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    if (!stretched && size() == minimumSize()) return;
    sizeCheckQueued_ = true;
    QMetaObject::invokeMethod(this, [this] {
        sizeCheckQueued_ = false;
        if (minimumSize() != maximumSize()) return;
        const Qt::WindowStates state = windowState();
        if (state & (Qt::WindowMaximized | Qt::WindowFullScreen))
            setWindowState(state & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        if (size() != minimumSize()) resize(minimumSize());
    }, Qt::QueuedConnection);
}

void GameWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) keepDesignedSize();
    if (e->type() == QEvent::WindowTitleChange) AnnounceNameChanged(this);
}

bool GameWindow::event(QEvent* e) {
    const bool handled = QWidget::event(e);
    if (e->type() == QEvent::WindowActivate) rt::KeepGameWindowsInOrder(this);
    return handled;
}

// The frame's size is known only once the window manager has framed the
// window; outer sizes read before that lack it.
void GameWindow::noticeFrame() {
    if (framed_ || !isVisible() || frameExtra() == QSize(0, 0)) return;
    framed_ = true;
    QMetaObject::invokeMethod(this, [this] { rt::RaiseWith(this, &Handlers::framed); }, Qt::QueuedConnection);
}

void GameWindow::mousePressEvent(QMouseEvent* e) { e->accept(); }

void GameWindow::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() == Qt::RightButton) rt::RaiseWith(this, &Handlers::rightUp);
}

void GameWindow::keyPressEvent(QKeyEvent* e) {
    if (escCloses_ && e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        close();
        return;
    }
    // Keys its controls left (F1, the menu keys) go to the window's handler;
    // held down, they count once.
    if (!e->isAutoRepeat()) rt::RaiseWith(this, &Handlers::keyDown, VirtualKeyCode(e), ModifierState(e));
    QWidget::keyPressEvent(e);
}

void GameWindow::closeEvent(QCloseEvent* e) {
    rt::Entry* entry = rt::Find(rt::RefOf(this));
    if (!entry) {   // already unloaded by the program
        e->accept();
        return;
    }
    if (entry->handlers && entry->handlers->canClose) {
        bool allowed = true;
        auto handler = entry->handlers->canClose;
        rt::Raise(this, [&] { allowed = handler(); });
        if (!allowed) {
            e->ignore();
            return;
        }
    }
    e->accept();
    rt::Unload(rt::RefOf(this));
}

StepsBox::StepsBox(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    document()->setDefaultTextOption(option);
    document()->setDocumentMargin(1);
    // Black on white, and no visible selection while the box has no focus.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    setPalette(pal);
}

static QString DisplayText(const QString& text) {
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return shown;
}

void StepsBox::setText(const QString& text) {
    text_ = text;
    setPlainText(DisplayText(text));
}

void StepsBox::appendText(const QString& text) {
    // A CR LF split across two appends still shows one line break.
    const bool joinsCrLf = text_.endsWith(QLatin1Char('\r')) && text.startsWith(QLatin1Char('\n'));
    text_ += text;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (joinsCrLf) {
        setPlainText(DisplayText(text_));
        cursor = QTextCursor(document());
        cursor.movePosition(QTextCursor::End);
    } else {
        cursor.insertText(DisplayText(text));
    }
    setTextCursor(cursor);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void StepsBox::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {   // Esc belongs to the window
        e->ignore();
        return;
    }
    rt::RaiseWith(this, &Handlers::keyDown, VirtualKeyCode(e), ModifierState(e));
    if (rt::WidgetQuiet(rt::RefOf(this)) == this) QTextEdit::keyPressEvent(e);
}

int VirtualKeyCode(const QKeyEvent* e) {
    const int key = e->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;
    if (e->modifiers() & Qt::KeypadModifier) {
        if (key == Qt::Key_Minus) return 189;
        if (key == Qt::Key_Period) return 190;
        if (key == Qt::Key_Slash) return 191;
    }
    switch (key) {
    case Qt::Key_Escape: return 27;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Space: return 32;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Menu: return 93;
    default:
        if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
        return e->nativeVirtualKey() ? int(e->nativeVirtualKey()) : key;
    }
}

int ModifierState(const QKeyEvent* e) {
    const Qt::KeyboardModifiers m = e->modifiers();
    int state = 0;
    if ((m & Qt::ControlModifier) && e->key() != Qt::Key_Control) state |= 1;
    if ((m & Qt::ShiftModifier) && e->key() != Qt::Key_Shift) state |= 2;
    if ((m & Qt::AltModifier) && e->key() != Qt::Key_Alt) state |= 4;
    return state;
}
