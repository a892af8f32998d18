// The floor for the game's start-up: a bare Qt window of the game's size
// with 100 bold 21 px labels in its CJK serif face and a read-only 64 px text
// box on the right. No game code, no sound.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QTextEdit>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.setFixedSize(564, 500);
    QFont face(QStringLiteral("Noto Serif CJK SC"));
    face.setPixelSize(21);
    face.setBold(true);
    for (int n = 1; n <= 100; ++n) {
        auto* label = new QLabel(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')), &window);
        label->setFont(face);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(50 * ((n - 1) % 10), 50 * ((n - 1) / 10), 50, 50);
    }
    auto* steps = new QTextEdit(&window);
    steps->setReadOnly(true);
    steps->setGeometry(500, 0, 64, 500);
    window.show();
    return QApplication::exec();
}
