#include "ui/Message.h"

#include "ui/Clock.h"
#include "ui/Registry.h"
#include "ui/TestHooks.h"
#include "ui/X11Frame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QIcon>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <cstdlib>

namespace {

std::function<void(QMessageBox*)>& BoxHook() {
    static std::function<void(QMessageBox*)> hook;
    return hook;
}

std::function<void(const QString&)>& FatalHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

// Message texts use CR LF; the box wants plain line feeds.
QString ShownText(const QString& text) {
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return shown;
}

int ResultOf(QMessageBox::StandardButton b) {
    switch (b) {
    case QMessageBox::Ok: return msg::kResultOk;
    case QMessageBox::Cancel: return msg::kResultCancel;
    case QMessageBox::Yes: return msg::kResultYes;
    case QMessageBox::No: return msg::kResultNo;
    default: return msg::kResultCancel;
    }
}

QWidget* ShownWindow(ControlRef ref) {
    QWidget* w = rt::WidgetQuiet(ref);
    return w && w->isVisible() && w->windowHandle() ? w : nullptr;
}

// Always-on-top alone leaves a box among the other windows on top, such as
// the control window, which a click then raises over it. Window managers
// keep a window above the one it is transient for, whatever is clicked: so
// the box is transient for the uppermost shown window of the game (the
// control window during a replay, else MainWindow). It stays unowned: the
// hint neither blocks that window nor ties the box's life to it.
QWindow* UppermostGameWindow() {
    for (const ControlRef& ref : {LoadedWindow(Design::DemoControl), MainWindow()})
        if (QWidget* w = ShownWindow(ref)) return w->windowHandle();
    return nullptr;
}

// The boxes waiting for an answer, oldest first.
QList<QPointer<QMessageBox>>& OpenBoxes() {
    static QList<QPointer<QMessageBox>> boxes;
    return boxes;
}

// An empty title shows as blank, yet unlike any other blank title of the
// game: kwin numbers windows of equal titles (" <2>"). The control window's
// title is one space; each open box takes the first other blank free. kwin
// compares titles with their spaces simplified away, so there the blank is
// made of Hangul fillers, which are printable but drawn as nothing.
QString BlankTitle() {
    static const bool kwin = x11::WindowManagerName() == QLatin1String("KWin");
    const QChar blank = kwin ? QChar(0x3164) : QChar(u' ');
    for (int width = kwin ? 1 : 2;; ++width) {
        const QString title(width, blank);
        bool taken = false;
        for (const QPointer<QMessageBox>& open : OpenBoxes()) taken = taken || (open && open->windowTitle() == title);
        if (!taken) return title;
    }
}

// Qt centres a box on the window it is transient for; over the small control
// window it would hide that window's buttons, so it is centred on MainWindow,
// or on the screen while MainWindow is hidden.
class GameMessageBox : public QMessageBox {
protected:
    void showEvent(QShowEvent* e) override {
        QMessageBox::showEvent(e);   // sizes and places the box
        if (e->spontaneous()) return;
        const QWidget* main = ShownWindow(MainWindow());
        const QRect over = main ? main->frameGeometry() : screen()->availableGeometry();
        move(over.center() - QPoint(width() / 2, height() / 2));
    }
};

}  // namespace

void SetMessageBoxHook(std::function<void(QMessageBox*)> hook) { BoxHook() = std::move(hook); }
void SetFatalErrorHook(std::function<void(const QString&)> hook) { FatalHook() = std::move(hook); }

int ShowMessage(const QString& text, int style, const QString& title) {
    const int buttons = style & 7;
    QMessageBox::StandardButton escape = QMessageBox::Ok;
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    if (buttons == msg::kOkCancel) {
        set = QMessageBox::Ok | QMessageBox::Cancel;
        escape = QMessageBox::Cancel;
    } else if (buttons == msg::kYesNo) {
        set = QMessageBox::Yes | QMessageBox::No;
        escape = QMessageBox::No;
    }
    if (IsEnding() || !qApp) return ResultOf(escape);

    // No owner, above every window, and the program's windows stay usable:
    // a non-modal box waited on with a local loop.
    QPointer<QMessageBox> box = new GameMessageBox;
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setWindowModality(Qt::NonModal);   // before the flags: it resets them
    box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    box->setWindowTitle(title.isEmpty() ? BlankTitle() : title);
    box->setText(ShownText(text));
    // The title stays empty; assistive technologies read the text here too.
    box->setAccessibleDescription(ShownText(text));
    box->setTextFormat(Qt::PlainText);
    // As on the Linux desktop: the text can be selected and copied.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setIcon((style & 48) == 48 ? QMessageBox::Warning
                 : (style & 16)    ? QMessageBox::Critical
                                   : QMessageBox::NoIcon);
    box->setStandardButtons(set);
    if (auto* b = box->button(QMessageBox::Ok)) b->setText(QStringLiteral("确定"));
    if (auto* b = box->button(QMessageBox::Cancel)) b->setText(QStringLiteral("取消"));
    if (auto* b = box->button(QMessageBox::Yes)) b->setText(QStringLiteral("是"));
    if (auto* b = box->button(QMessageBox::No)) b->setText(QStringLiteral("否"));
    for (QAbstractButton* b : box->buttons()) b->setIcon(QIcon());
    box->setEscapeButton(escape);

    QEventLoop loop;
    bool finished = false;
    QObject::connect(box, &QDialog::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    // The program ending closes the box too.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    if (QWindow* above = UppermostGameWindow()) {
        box->winId();
        box->windowHandle()->setTransientParent(above);
    }
    OpenBoxes().append(box);
    box->show();
    box->raise();
    box->activateWindow();
    if (BoxHook()) BoxHook()(box);
    if (!finished && !IsEnding()) loop.exec();
    OpenBoxes().removeAll(box);
    OpenBoxes().removeAll(nullptr);

    int result = ResultOf(escape);
    if (box) {
        if (finished && box->clickedButton()) result = ResultOf(box->standardButton(box->clickedButton()));
        // Deleted now, not later: inside a replay no deferred delete runs
        // before the replay ends, and every answered question would stay.
        delete box.data();
    }
    // As after any wait: a window destroyed while the box was open is gone
    // now, not merely marked, so the caller's existence tests see it.
    rt::ProcessDisposals();
    return result;
}

void rt::KeepGameWindowsInOrder(QWidget* activated) {
    static bool running = false;
    if (running || !activated) return;
    running = true;
    QList<QWidget*> order;   // bottom to top
    for (const ControlRef& ref : {MainWindow(), LoadedWindow(Design::DemoControl)})
        if (QWidget* w = ShownWindow(ref)) order << w;
    for (const QPointer<QMessageBox>& box : OpenBoxes())
        if (box && box->isVisible()) order << box;
    const qsizetype from = order.indexOf(activated);
    if (from >= 0 && from + 1 < order.size()) {
        // Where keep-above is not honoured, only activation raises a window:
        // each one above is activated in turn, the uppermost last.
        const bool activate = !x11::WindowManagerKeepsAbove();
        for (qsizetype i = from + 1; i < order.size(); ++i) {
            order[i]->raise();
            if (activate) order[i]->activateWindow();
        }
    }
    running = false;
}

void FatalRuntimeError(int code, const QString& message) {
    QString text = QStringLiteral("运行时出错!\r\n\r\n");
    if (code != 0) text += QStringLiteral("错误代码：%1\r\n\r\n").arg(code);
    text += QStringLiteral("错误信息：") + message + QStringLiteral("\r\n");
    if (FatalHook()) {
        FatalHook()(text);
        std::abort();   // a test hook that returns has seen enough
    }
    if (qApp) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"), ShownText(text), QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        box.exec();
    }
    std::_Exit(-1);
}
