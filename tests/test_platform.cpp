// The windowing platform chosen from the environment.
#include "support/TestSupport.h"

#include "ui/Platform.h"

Q_DECLARE_METATYPE(PlatformChoice)

class PlatformTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void choice_data() {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<bool>("x11");
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<PlatformChoice>("expected");
        // A Wayland desktop with XWayland: X11, where windows can place themselves.
        QTest::newRow("wayland and x11") << false << true << true << PlatformChoice::X11;
        QTest::newRow("x11 only") << false << true << false << PlatformChoice::X11;
        QTest::newRow("wayland only") << false << false << true << PlatformChoice::QtDefault;
        QTest::newRow("nothing") << false << false << false << PlatformChoice::NoDisplay;
        // The player's own choice is honoured whatever else is set.
        QTest::newRow("chosen, wayland and x11") << true << true << true << PlatformChoice::QtDefault;
        QTest::newRow("chosen, nothing else") << true << false << false << PlatformChoice::QtDefault;
    }
    void choice() {
        QFETCH(bool, chosen);
        QFETCH(bool, x11);
        QFETCH(bool, wayland);
        QFETCH(PlatformChoice, expected);
        QCOMPARE(ChoosePlatform({chosen, x11, wayland}), expected);
    }
};

TQ_TEST_MAIN(PlatformTest)
#include "test_platform.moc"
