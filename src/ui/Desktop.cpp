#include "ui/Desktop.h"

#include "ui/MenuBuilder.h"
#include "ui/Picture.h"
#include "ui/Registry.h"
#include "ui/Text.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QSystemTrayIcon>
#include <QUrl>

QString ClipboardText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasText() ? data->text() : QString();
}

static QSystemTrayIcon* TrayOf(QWidget* window) {
    return window ? window->findChild<QSystemTrayIcon*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Qt's own test for a tray over D-Bus (a StatusNotifierItem host): with one
// the icon is a D-Bus object, else it docks into an XEmbed tray.
static bool StatusNotifierHostPresent() {
    static const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kWatcher)) return false;
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcher, QStringLiteral("/StatusNotifierWatcher"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kWatcher << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusReply<QDBusVariant> reply = bus.call(get, QDBus::Block, 2000);
    return reply.isValid() && reply.value().variant().toBool();
}

static void InstallTrayIcon(QWidget* w, const QByteArray& iconFile, const QString& tip) {
    QSystemTrayIcon* tray = TrayOf(w);
    if (!tray) {
        tray = new QSystemTrayIcon(w);
        // Such a host draws the icon's menu itself and only from the menu the
        // icon exports; an XEmbed tray reports the right click (kind 3), and
        // a context menu there would open a second one beside the popup.
        if (StatusNotifierHostPresent()) tray->setContextMenu(TrayMenu(w));
        QObject::connect(tray, &QSystemTrayIcon::activated, w, [w](QSystemTrayIcon::ActivationReason why) {
            switch (why) {
            case QSystemTrayIcon::Trigger: rt::RaiseWith(w, &Handlers::tray, 1); break;
            // Qt reports a double-click as one Trigger, then DoubleClick in
            // place of the second click, which is a click all the same.
            case QSystemTrayIcon::DoubleClick:
                rt::RaiseWith(w, &Handlers::tray, 2);
                rt::RaiseWith(w, &Handlers::tray, 1);
                break;
            case QSystemTrayIcon::Context: rt::RaiseWith(w, &Handlers::tray, 3); break;
            default: break;
            }
        });
    }
    tray->setIcon(QIcon(PictureFromData(iconFile)));
    tray->setToolTip(LeftBytes(tip, 62));
    tray->show();
}

void SetTrayIcon(ControlRef window, const QByteArray& iconFile, const QString& tip) {
    QWidget* w = rt::Widget(window);
    if (!w) return;
    if (!TrayOf(w) && !w->isVisible()) {
        // A window not on screen yet (the program's start): the icon follows
        // once the window has been shown, so that the window's first frame
        // does not wait on the tray's round trips to the X server and D-Bus.
        QMetaObject::invokeMethod(w, [w, iconFile, tip] { InstallTrayIcon(w, iconFile, tip); }, Qt::QueuedConnection);
        return;
    }
    InstallTrayIcon(w, iconFile, tip);
}

bool HasTrayIcon(ControlRef window) { return TrayOf(rt::WidgetQuiet(window)) != nullptr; }

void RemoveTrayIcon(ControlRef window) {
    if (QSystemTrayIcon* tray = TrayOf(rt::WidgetQuiet(window))) {
        tray->hide();
        delete tray;
    }
}

QByteArray WindowIconFile(ControlRef window) {
    QWidget* w = rt::Widget(window);
    if (!w) return {};
    QFile file(w->property("tqIconFile").toString());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool OpenWebPage(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return false;
    return QDesktopServices::openUrl(url);
}
