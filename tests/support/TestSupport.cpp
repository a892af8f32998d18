/*
 * Gives a test executable a private world: a temporary folder for settings and runtime files, the
 * virtual clock, and message boxes that are answered without a person. PrepareTestEnvironment
 * makes the folder and sets the variables, so it must run before the QApplication, which reads the
 * platform from them; InitTestRuntime follows and installs the message box hook. The hook records
 * the box in ShownMessages and takes the front of the answer queue, which a test fills beforehand
 * with QueueMessageAnswer.
 */
#include "support/TestSupport.h"

#include "ui/Clock.h"
#include "ui/Runtime.h"
#include "ui/TestHooks.h"

#include <QAbstractButton>
#include <QDir>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <deque>

namespace {

// TestConfigDir and InitTestRuntime dereference this, so PrepareTestEnvironment has to run before
// either.
QTemporaryDir* tempRoot = nullptr;

struct Answer {
    QString button;
    std::function<void()> whileOpen;
};
std::deque<Answer>& Answers() {
    static std::deque<Answer> answers;
    return answers;
}

}  // namespace

void PrepareTestEnvironment() {
    tempRoot = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/tavmir-test-XXXXXX"));
    const QString root = tempRoot->path();
    QDir(root).mkpath(QStringLiteral("runtime"));
    QDir(root).mkpath(QStringLiteral("config"));
    // The XDG rules want this folder open to its owner alone, and Qt warns about wider
    // permissions.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/runtime")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toLocal8Bit());
    // A platform or audio driver already named in the environment is kept, so a run can be watched
    // on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
}

QString TestConfigDir() { return tempRoot->path() + QStringLiteral("/config"); }

QList<ShownMessage>& ShownMessages() {
    static QList<ShownMessage> shown;
    return shown;
}

void QueueMessageAnswer(const QString& button, std::function<void()> whileOpen) {
    Answers().push_back({button, std::move(whileOpen)});
}

void ClearMessageAnswers() { Answers().clear(); }

void InitTestRuntime() {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, TestConfigDir());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, TestConfigDir());
    InitRuntime();
    SetSoundModulePath(QStringLiteral(TQ_SOUND_MODULE));
    UseVirtualClock(true);
    SetMessageBoxHook([](QMessageBox* box) {
        ShownMessage shown{box->text(), box->windowTitle(), {}};
        const auto buttons = box->buttons();
        for (QAbstractButton* b : buttons) shown.buttons << b->text();
        ShownMessages().append(shown);
        Answer answer;
        if (!Answers().empty()) {
            answer = Answers().front();
            // Taken off before the answer runs, so a box opened from whileOpen gets the next
            // answer in the queue, not this one.
            Answers().pop_front();
        }
        // Answer from inside the box's own wait, as a player would.
        QMetaObject::invokeMethod(box, [box, answer] {
            if (answer.whileOpen) answer.whileOpen();
            QAbstractButton* target = nullptr;
            const QString wanted = answer.button;
            for (QAbstractButton* b : box->buttons())
                if (b->text() == wanted) target = b;
            // An empty or unmatched button text ends up here: 确定 is tried before 是, whatever order
            // the box has them in.
            if (!target) {
                const QList<QString> preferred{QStringLiteral("确定"), QStringLiteral("是")};
                for (const QString& p : preferred)
                    for (QAbstractButton* b : box->buttons())
                        if (!target && b->text() == p) target = b;
            }
            if (target) target->click();
            else box->close();
        }, Qt::QueuedConnection);
    });
}
