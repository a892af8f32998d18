#include "ui/Widgets.h"

#include "ui/Accessible.h"
#include "ui/Registry.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

GameWindow::GameWindow(QWidget* owner, Qt::WindowFlags flags, bool escCloses)
    : QWidget(owner, flags), escCloses_(escCloses) {}

QSize GameWindow::frameExtra() const {
    return frameGeometry().size() - geometry().size();
}

void GameWindow::showEvent(QShowEvent* e) {
    // A tool window has a close box only: Qt asks for a utility window whose
    // Motif hints offer no minimise or maximise, and window managers that
    // keep those buttons anyway (openbox) drop them for a toolbar window, so
    // that type is listed first. Qt writes it only to a native window, which
    // exists now and is not mapped yet.
    if (windowType() == Qt::Tool) setAttribute(Qt::WA_X11NetWmWindowTypeToolBar);
    QWidget::showEvent(e);
    noticeFrame();
}

void GameWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    noticeFrame();
}

void GameWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    noticeFrame();
}

// The frame's size is known only once the window manager has framed the
// window; outer sizes read before that lack it.
void GameWindow::noticeFrame() {
    if (framed_ || !isVisible() || frameExtra() == QSize(0, 0)) return;
    framed_ = true;
    QMetaObject::invokeMethod(this, [this] { rt::RaiseWith(this, &Handlers::framed); }, Qt::QueuedConnection);
}

void GameWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowTitleChange) AnnounceNameChanged(this);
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
