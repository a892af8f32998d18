/*
 * Maps control ids to widgets, runs their handlers and puts off deleting widgets that a running
 * handler still needs. Raise keeps the source on two parallel stacks while its handler runs.
 * RequestClose only marks a window; Unload erases the entries of a window and its controls and
 * hands the widget to Bury. A queued ProcessDisposals unloads the marked windows and empties the
 * graveyard as far as it can, and Raise posts another pass when a handler returns with widgets
 * still waiting.
 */
#include "ui/Registry.h"

#include "ui/Clock.h"
#include "ui/Runtime.h"

#include <QApplication>
#include <QMetaObject>
#include <QSystemTrayIcon>
#include <unordered_map>

namespace rt {
namespace {

std::unordered_map<quint64, Entry> entries;
// Starts at 1, since 0 stands for no window and no owner.
quint64 nextId = 1;
QVector<ControlRef> eventStack;
QVector<QPointer<QWidget>> dispatching;   // widgets whose handlers are running
QVector<QPointer<QWidget>> graveyard;     // destroyed, waiting to be deleted
bool disposalPosted = false;
int deadAccesses = 0;

const char* const kIdProperty = "tqControlId";

void PostDisposal() {
    // One queued call serves all burials made before it runs.
    if (disposalPosted || !qApp) return;
    disposalPosted = true;
    QMetaObject::invokeMethod(qApp, [] { ProcessDisposals(); }, Qt::QueuedConnection);
}

void Bury(QWidget* widget) {
    if (!widget) return;
    widget->hide();
    // Without the id RefOf gives a null ref, so late events of the buried widget reach no handler
    // through RaiseWith.
    widget->setProperty(kIdProperty, QVariant());
    graveyard.append(widget);
    PostDisposal();
}

bool StandsInRunningHandler(const QWidget* widget) {
    // Walks parents across window boundaries: an owned window's handler
    // keeps its owner alive too.
    for (const QPointer<QWidget>& d : dispatching)
        for (const QWidget* w = d; w; w = w->parentWidget())
            if (w == widget) return true;
    return false;
}

}  // namespace

Entry* Find(ControlRef ref) {
    if (ref.isNull()) return nullptr;
    auto it = entries.find(ref.id());
    // The QPointer is null once the widget was deleted elsewhere; such a leftover entry counts as
    // missing.
    if (it == entries.end() || !it->second.widget) return nullptr;
    return &it->second;
}

QWidget* WidgetQuiet(ControlRef ref) {
    Entry* e = Find(ref);
    return e ? e->widget.data() : nullptr;
}

QWidget* Widget(ControlRef ref) {
    QWidget* w = WidgetQuiet(ref);
    if (!w) ++deadAccesses;
    return w;
}

ControlRef RefOf(const QWidget* widget) {
    if (!widget) return {};
    bool ok = false;
    const quint64 id = widget->property(kIdProperty).toULongLong(&ok);
    return ok ? ControlRef(id) : ControlRef();
}

ControlRef Register(QWidget* widget, Design design, const QString& name, Handlers* handlers,
                    quint64 window, int listIndex) {
    const quint64 id = nextId++;
    widget->setProperty(kIdProperty, id);
    Entry& e = entries[id];
    e.widget = widget;
    e.design = design;
    e.name = name;
    e.handlers = handlers;
    e.window = window;
    if (window) {
        // Indexing may add an entry and rehash, but references to the map's elements stay valid,
        // so e can still be used.
        QVector<quint64>& list = entries[window].controls;
        if (listIndex < 0 || listIndex > list.size()) listIndex = int(list.size());
        list.insert(listIndex, id);
    }
    return ControlRef(id);
}

bool Closing(const Entry& e) {
    if (e.closePending) return true;
    const Entry* window = e.window ? Find(ControlRef(e.window)) : nullptr;
    return window && window->closePending;
}

void Raise(QWidget* source, const std::function<void()>& handler) {
    eventStack.append(RefOf(source));
    dispatching.append(source);
    handler();
    dispatching.removeLast();
    eventStack.removeLast();
    if (!graveyard.isEmpty()) PostDisposal();
}

void Unload(ControlRef window) {
    Entry* e = Find(window);
    // An entry with a window is a control, and only windows are unloaded here.
    if (!e || e->window) return;
    // Owned windows go first.
    QVector<quint64> owned;
    // Ids are collected first, because the recursive calls erase entries and would break this
    // iteration.
    for (const auto& [id, other] : entries)
        if (other.owner == window.id()) owned.append(id);
    for (quint64 id : owned) Unload(ControlRef(id));

    // Looked up again, since the recursive calls erase entries and could have removed this one.
    e = Find(window);
    if (!e) return;
    const bool isMain = e->design == Design::Main;
    QPointer<QWidget> widget = e->widget;
    for (quint64 id : e->controls) entries.erase(id);
    entries.erase(window.id());
    if (widget) {
        // A tray icon is no widget and is not hidden with its parent; it would stay visible until
        // the deferred deletion.
        for (QSystemTrayIcon* tray : widget->findChildren<QSystemTrayIcon*>()) tray->hide();
        Bury(widget);
    }
    if (isMain) {
        SetEnding();
        if (EventLoopRunning()) QCoreApplication::quit();
    }
}

void ProcessDisposals() {
    // Cleared first, so a burial during this pass can post the next one.
    disposalPosted = false;
    QVector<quint64> closing;
    for (const auto& [id, e] : entries)
        if (e.closePending) closing.append(id);
    for (quint64 id : closing) Unload(ControlRef(id));

    QVector<QPointer<QWidget>> keep;
    // Swapped for an empty list, so a widget buried while these are deleted is not lost.
    const QVector<QPointer<QWidget>> dead = std::exchange(graveyard, {});
    for (const QPointer<QWidget>& w : dead) {
        // Already gone, for instance as the child of a widget deleted earlier in this loop.
        if (!w) continue;
        if (StandsInRunningHandler(w)) keep.append(w);
        else delete w.data();
    }
    // No pass is posted for these; Raise does that once a handler returns.
    graveyard += keep;
}

int& DeadAccessCounter() { return deadAccesses; }

void RequestClose(ControlRef window) {
    Entry* e = Find(window);
    if (!e) return;
    e->closePending = true;
    PostDisposal();
}

void RemoveControl(ControlRef ref) {
    Entry* e = Find(ref);
    if (!e) return;
    if (Entry* w = Find(ControlRef(e->window))) w->controls.removeOne(ref.id());
    // Read before the erase, which destroys the entry e points to.
    QWidget* widget = e->widget;
    entries.erase(ref.id());
    Bury(widget);
}

ControlRef CurrentEventControl() { return eventStack.isEmpty() ? ControlRef() : eventStack.last(); }

}  // namespace rt
