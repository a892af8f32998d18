#include "ui/Runtime.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Sees the quit request before any nested loop does, so every waiting
// loop can unwind.
class QuitWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Quit) SetEnding();
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

namespace {
bool loopRunning = false;

// Qt's own texts (edit-box context menus, standard buttons, key names) in
// Simplified Chinese like the rest of the game; without the system's
// translation Qt's built-in English stays.
void LoadQtTranslation() {
    auto* translator = new QTranslator(qApp);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}
}  // namespace

void RunEventLoop() {
    if (IsEnding()) return;
    loopRunning = true;
    QApplication::exec();
    loopRunning = false;
}

bool EventLoopRunning() { return loopRunning; }

void InitRuntime() {
    static bool done = false;
    if (done) return;
    done = true;
    LoadQtTranslation();
    qApp->installEventFilter(new QuitWatch(qApp));
    qApp->setQuitOnLastWindowClosed(false);   // the program ends with MainWindow, not before
}
