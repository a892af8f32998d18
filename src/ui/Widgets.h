// The runtime's window and edit box widgets.
#pragma once

#include <QTextEdit>
#include <QWidget>

// The keep-above state asked of the window manager (see SetAlwaysOnTop).
inline constexpr char kOnTopProperty[] = "tqOnTop";

// A designed window. Raises its handlers for right-clicks outside every
// control, close requests and (when escCloses) the Esc key.
class GameWindow : public QWidget {
public:
    GameWindow(QWidget* owner, Qt::WindowFlags flags, bool escCloses);

    // Frame extents are known only once the window manager has framed it.
    QSize frameExtra() const;
    // The program places the window itself: a show's return to the place
    // the window was hidden from is over.
    void placedByProgram() { placeCorrections_ = 0; ++showCount_; }
    // The frame asked of X11 window managers, written before each map.
    void setFrameHints(unsigned functions, unsigned decorations);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool event(QEvent* e) override;

private:
    void noticeFrame();
    void keepDesignedSize();
    void returnToHiddenPlace();
    void noteFrameOffset();

    bool escCloses_;
    bool framed_ = false;
    unsigned frameFunctions_ = 0, frameDecorations_ = 0;
    bool sizeCheckQueued_ = false;
    // Where the client stood when the program hid the window, the client's
    // offset inside its frame, and how many corrections a show may still
    // make to put it back there (looked at again for a while after a show).
    QPoint hiddenClient_;
    QPoint frameOffset_;
    bool hiddenFromKnown_ = false;
    int placeCorrections_ = 0;
    int showCount_ = 0;
};

// The read-only multi-line edit box. Keeps its text exactly as written
// (CR LF and all) and shows it centred.
class StepsBox : public QTextEdit {
public:
    explicit StepsBox(QWidget* parent);

    QString text() const { return text_; }
    void setText(const QString& text);
    void appendText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString text_;
};

// Virtual key code and modifier state (1 Ctrl, 2 Shift, 4 Alt) of a key event.
int VirtualKeyCode(const QKeyEvent* e);
int ModifierState(const QKeyEvent* e);
