// Shared test support: an offscreen application on the virtual clock with a
// private settings folder, and message boxes answered through the real box.
#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QtTest>
#include <functional>

// Sets up the environment before QApplication exists: offscreen platform,
// dummy audio, a private runtime and config folder.
void PrepareTestEnvironment();
// After QApplication: virtual clock, font substitutions, default answers.
void InitTestRuntime();
// The folder that holds this run's settings store.
QString TestConfigDir();

// Message boxes shown so far: their texts and styles' icons and buttons.
struct ShownMessage {
    QString text;
    QString title;
    QStringList buttons;
};
QList<ShownMessage>& ShownMessages();
// Queues answers by button text ("确定", "取消", "是", "否"). An unqueued box
// is answered with its first button ("确定" or "是"). An answer may also be a
// function run while the box is open, before it is answered.
void QueueMessageAnswer(const QString& button, std::function<void()> whileOpen = {});
void ClearMessageAnswers();

#define TQ_TEST_MAIN(TestClass)                          \
    int main(int argc, char** argv) {                    \
        PrepareTestEnvironment();                        \
        QApplication app(argc, argv);                    \
        InitTestRuntime();                               \
        TestClass tc;                                    \
        return QTest::qExec(&tc, argc, argv);            \
    }
