// The two designed windows, built as their design tables give them.
#include "ui/Accessible.h"
#include "ui/BoardView.h"
#include "ui/Control.h"
#include "ui/Menu.h"
#include "ui/MenuBuilder.h"
#include "ui/Picture.h"
#include "ui/Registry.h"
#include "ui/TileLabel.h"
#include "ui/Widgets.h"
#include "ui/X11Frame.h"

#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QMap>
#include <QPixmap>
#include <QPushButton>
#include <future>
#include <map>

namespace {

struct DesignKey {
    Design design;
    QString name;
    bool operator<(const DesignKey& o) const {
        return design != o.design ? design < o.design : name < o.name;
    }
};

// Node-based: references to its handlers stay valid as it grows.
std::map<DesignKey, Handlers>& HandlerTable() {
    static std::map<DesignKey, Handlers> table;
    return table;
}

QMap<Design, ControlRef>& Loaded() {
    static QMap<Design, ControlRef> loaded;
    return loaded;
}

constexpr auto kMainFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                            Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
constexpr auto kToolFlags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                            Qt::MSWindowsFixedSizeDialogHint;

// Without an icon of its own the window manager shows MainWindow's (openbox
// takes it from the window this one is transient for): a blank one shows none.
void GiveBlankIcon(QWidget* window) {
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    window->setWindowIcon(QIcon(blank));
}

// The squares ask for SimSun; where it is missing, the first CJK serif face
// installed gives the same bold serif digits. Picking it from the installed
// families, rather than substituting for a missing "宋体", spares Qt's first
// match a vain search through fontconfig's fallbacks on the first paint.
QString SquareFace() {
    static const QString face = [] {
        static constexpr const char16_t* kFaces[] = {u"SimSun", u"宋体", u"Noto Serif CJK SC", u"Noto Serif CJK",
                                                     u"Noto Sans CJK SC", u"WenQuanYi Zen Hei", u"AR PL UMing CN"};
        const QStringList installed = QFontDatabase::families();
        for (const char16_t* name : kFaces) {
            const QString family = QString::fromUtf16(name);
            if (installed.contains(family, Qt::CaseInsensitive)) return family;
        }
        return QStringLiteral("宋体");   // no CJK face known: Qt's fallback finds one
    }();
    return face;
}

QFont SquareFont() {
    QFont font(SquareFace());
    font.setPixelSize(21);
    font.setWeight(QFont::Bold);
    return font;
}

ControlRef BuildMainWindow() {
    // The icon is read on a worker thread while the fonts load below: the
    // first picture read wakes the image reader, about a millisecond.
    std::future<QImage> icon = std::async(std::launch::async, [] {
        QFile file(QStringLiteral(":/icon.png"));
        return ImageFromData(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    });
    auto* window = new GameWindow(nullptr, kMainFlags, /*escCloses=*/true);
    // Moved, minimised and closed; neither resized nor maximised (openbox
    // still draws its maximise button, disabled, between the other two).
    window->setFrameHints(x11::kMove | x11::kMinimize | x11::kClose,
                          x11::kBorder | x11::kTitle | x11::kMenu | x11::kMinimizeBox);
    window->setWindowTitle(QStringLiteral("TavmirQuenda 2.0 - 数字角力游戏"));
    window->setProperty("tqIconFile", QStringLiteral(":/icon.png"));
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, Qt::white);
    window->setPalette(pal);
    window->setAutoFillBackground(true);
    window->move(50, 50);
    window->setFixedSize(627, 424);
    const ControlRef ref = rt::Register(window, Design::Main, {}, &DesignHandlers(Design::Main), 0);

    auto* templ = new TileLabel(window);
    templ->setGeometry(200, 120, 50, 50);
    templ->setCaption(QStringLiteral("99"));
    templ->setBorderStyle(3);
    templ->setGradientMode(2);
    templ->setGradientColour(1, 65535);
    templ->setGradientColour(2, 16777215);
    templ->setGradientColour(3, 65535);
    templ->setTextColour(16711935);
    templ->setCaptionFont(SquareFont());
    templ->setAlignment(1, 1);
    templ->hide();
    rt::Register(templ, Design::Main, QStringLiteral("数"),
                 &DesignHandlers(Design::Main, QStringLiteral("数")), ref.id());

    auto* steps = new StepsBox(window);
    steps->setGeometry(472, 0, 64, 360);
    steps->setAccessibleName(QStringLiteral("步骤"));
    rt::Register(steps, Design::Main, QStringLiteral("编辑框步骤"),
                 &DesignHandlers(Design::Main, QStringLiteral("编辑框步骤")), ref.id());

    // The board as one control for the keyboard: ten rows of ten cells the
    // template's size. After the steps box in the focus chain, so the steps
    // box keeps the start-up focus.
    auto* board = new BoardView(window, 10, 10, templ->size());
    rt::Register(board, Design::Main, QStringLiteral("棋盘"), &DesignHandlers(Design::Main, QStringLiteral("棋盘")),
                 ref.id());
    InstallAccessibility();

    AttachMainMenu(window);
    window->setWindowIcon(QIcon(QPixmap::fromImage(icon.get())));
    return ref;
}

ControlRef BuildDemoControlWindow(QWidget* owner) {
    auto* window = new GameWindow(owner, kToolFlags, /*escCloses=*/false);
    // Moved and closed only (its type: GameWindow::showEvent), and no window
    // menu, which is where icewm draws the icon.
    window->setFrameHints(x11::kMove | x11::kClose, x11::kBorder | x11::kTitle);
    // Blank, not empty: X11 shows the application's name for an empty title.
    window->setWindowTitle(QStringLiteral(" "));
    GiveBlankIcon(window);
    // The outer size of 343 x 63 holds a narrow caption bar and a thin frame.
    window->setFixedSize(337, 40);
    window->move(50, 50);
    const ControlRef ref =
        rt::Register(window, Design::DemoControl, {}, &DesignHandlers(Design::DemoControl), 0);
    struct Button { const char16_t* name; const char16_t* caption; int left, width; };
    static constexpr Button kButtons[] = {
        {u"按钮终止演示", u"终止演示", 8, 96},
        {u"按钮暂停演示", u"暂停演示", 112, 96},
        {u"按钮退出程序", u"退出程序", 216, 112},
    };
    for (const Button& b : kButtons) {
        auto* button = new QPushButton(QString::fromUtf16(b.caption), window);
        button->setGeometry(b.left, 8, b.width, 24);
        button->setAutoDefault(false);
        const QString name = QString::fromUtf16(b.name);
        rt::Register(button, Design::DemoControl, name, &DesignHandlers(Design::DemoControl, name),
                     ref.id());
        QObject::connect(button, &QPushButton::clicked, button,
                         [button] { rt::RaiseWith<std::function<void()>>(button, &Handlers::clicked); });
    }
    return ref;
}

}  // namespace

Handlers& DesignHandlers(Design design, const QString& controlName) {
    return HandlerTable()[DesignKey{design, controlName}];   // shared by every copy
}

ControlRef LoadedWindow(Design design) {
    const ControlRef ref = Loaded().value(design);
    rt::Entry* e = rt::Find(ref);
    return e && !e->closePending ? ref : ControlRef();
}

ControlRef MainWindow() { return LoadedWindow(Design::Main); }

ControlRef NamedControl(Design design, const QString& name) {
    rt::Entry* window = rt::Find(LoadedWindow(design));
    if (!window) return {};
    for (quint64 id : window->controls) {
        rt::Entry* e = rt::Find(ControlRef(id));
        if (e && e->name == name) return ControlRef(id);
    }
    return {};
}

bool LoadWindow(Design design, ControlRef owner) {
    if (!LoadedWindow(design).isNull()) return true;
    QWidget* ownerWidget = rt::WidgetQuiet(owner);
    const ControlRef ref = design == Design::Main ? BuildMainWindow() : BuildDemoControlWindow(ownerWidget);
    if (rt::Entry* e = rt::Find(ref)) e->owner = owner.id();
    Loaded()[design] = ref;
    QWidget* widget = rt::WidgetQuiet(ref);
    rt::RaiseWith(widget, &Handlers::created);
    // The created handler may have destroyed it, or shown it itself.
    if (design == Design::Main && !LoadedWindow(design).isNull()) widget->show();
    return !LoadedWindow(design).isNull();
}
