// Inside the runtime: which widget a ControlRef names, the windows' control
// lists, event dispatch and the safe disposal of destroyed widgets.
#pragma once

#include "ui/Control.h"

#include <QPointer>
#include <QWidget>

namespace rt {

struct Entry {
    QPointer<QWidget> widget;
    Design design = Design::Main;
    QString name;                 // design name; empty for copies
    Handlers* handlers = nullptr; // shared with the template and its copies
    quint64 window = 0;           // the window a control lives in; 0 for windows
    // Windows only:
    QVector<quint64> controls;    // the control list, in list order
    quint64 owner = 0;
    bool closePending = false;
};

// The entry of an existing control, or nullptr.
Entry* Find(ControlRef ref);
// The widget of an existing control; nullptr (and one dead access counted)
// when the ref names nothing that exists.
QWidget* Widget(ControlRef ref);
QWidget* WidgetQuiet(ControlRef ref);   // the same without counting
ControlRef RefOf(const QWidget* widget);

ControlRef Register(QWidget* widget, Design design, const QString& name, Handlers* handlers,
                    quint64 window, int listIndex = -1);

// Runs a handler with `source` as EventControl. While it runs, `source` and
// its window are never deleted, even when destroyed meanwhile.
void Raise(QWidget* source, const std::function<void()>& handler);
// The window (or the window of a control) was destroyed and goes at the next
// event processing: it takes no more events.
bool Closing(const Entry& e);
template <typename F, typename... A>
void RaiseWith(QWidget* source, F Handlers::*member, A... args) {
    Entry* e = Find(RefOf(source));
    if (!e || !e->handlers || !(e->handlers->*member) || Closing(*e)) return;
    F handler = e->handlers->*member;   // a copy: the binding may change meanwhile
    Raise(source, [&] { handler(args...); });
}

// A window closed by the user: unload it and its owned windows at once.
void Unload(ControlRef window);
// Closes windows destroyed by the program and deletes dead widgets that no
// running handler still stands in.
void ProcessDisposals();

// Destroy, for a window (deferred) and a control (at once).
void RequestClose(ControlRef window);
void RemoveControl(ControlRef control);
ControlRef CurrentEventControl();

int& DeadAccessCounter();

// A window of the game was activated: the windows that belong above it (the
// control window over MainWindow, open message boxes over both) are raised
// again, for window managers that stack by activation alone (i3).
void KeepGameWindowsInOrder(QWidget* activated);

}  // namespace rt
