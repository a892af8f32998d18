// The score report, chosen from the menu: its text piece by piece, and the new
// game that follows it.
#include "app/Commands.h"
#include "board/GameState.h"
#include "board/Settlement.h"
#include "support/GameDriver.h"
#include "support/TestSupport.h"
#include "ui/Runtime.h"

namespace {

const QString kSettle = QStringLiteral("终止清算");
const QString kVictoryLine = QStringLiteral("您已消去全部方格，获得了最终的胜利！！！");

// The tray icon's right click opens the menu; the item is chosen there.
void ChooseSettleFromMenu() {
    QueueMenuChoice(kSettle);
    OnTrayEvent(3);
}

// The box shows CR LF as plain line breaks.
QString Shown(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

void VerifyNewGame() {
    QCOMPARE(SquaresOnBoard(), 100);
    for (int n = 1; n <= 100; ++n) QCOMPARE(FindSquaresByNumber(n, n).count(), 1);
    QCOMPARE(EditText(StepsBox()), QString());
    QVERIFY(MenuDisabled(MenuItem::Settle));
    QCOMPARE(game.totalMoves + game.eliminatingMoves + game.removedCount, 0);
    QCOMPARE(game.gameStartTime, 0);
    QCOMPARE(MainCaption(), kTitle);
}

}  // namespace

class SettlementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { StartGame(); }
    void cleanup() { EndGame(); }   // also checks that no destroyed control was touched

    void report_data() {
        QTest::addColumn<int>("totalMoves");
        QTest::addColumn<int>("eliminating");
        QTest::addColumn<int>("removed");   // also the squares taken off the board
        QTest::addColumn<qint64>("usedMs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("12 swaps, 10 removing, 150 s")
            << 12 << 10 << 10 << qint64(150000)
            << "总共走了 12 步，其中消掉方格的有 10 步，您总共消去了 10 个方格，台面还有 90 个方格。\r\n\r\n"
               "所用时间：2.5 分 平均单耗 15 秒";
        QTest::newRow("average below a second, unrounded")
            << 3 << 3 << 3 << qint64(2500)
            << "总共走了 3 步，其中消掉方格的有 3 步，您总共消去了 3 个方格，台面还有 97 个方格。\r\n\r\n"
               "所用时间：2.5 秒 平均单耗 833.3333333333 毫秒";
        QTest::newRow("nothing removed")
            << 2 << 0 << 0 << qint64(5000)
            << "总共走了 2 步，其中消掉方格的有 0 步，您总共消去了 0 个方格，台面还有 100 个方格。\r\n\r\n"
               "所用时间：5 秒 平均单耗 无（未消去方格）";
        QTest::newRow("all removed")
            << 51 << 50 << 100 << qint64(3600000)
            << "总共走了 51 步，其中消掉方格的有 50 步，您总共消去了 100 个方格，台面还有 0 个方格。\r\n\r\n"
               "所用时间：1 时 平均单耗 36 秒\r\n\r\n您已消去全部方格，获得了最终的胜利！！！";
    }

    void report() {
        QFETCH(int, totalMoves);
        QFETCH(int, eliminating);
        QFETCH(int, removed);
        QFETCH(qint64, usedMs);
        QFETCH(QString, expected);
        // Not offered before the game's first click.
        ChooseSettleFromMenu();
        QCOMPARE(ShownMessages().size(), 0);

        ClickSquare(100);
        for (int n = 1; n <= removed; ++n) Destroy(Square(n));
        game.totalMoves = totalMoves;
        game.eliminatingMoves = eliminating;
        game.removedCount = removed;
        game.gameStartTime = UptimeMs() - usedMs;
        AppendText(StepsBox(), QStringLiteral("01,02\r\n"));
        QCOMPARE(SettlementText(), expected);

        ChooseSettleFromMenu();
        QCOMPARE(ShownMessages().size(), 1);
        QCOMPARE(ShownMessages().first().text, Shown(expected));
        QVERIFY(ShownMessages().first().title.trimmed().isEmpty());   // no title of its own
        QCOMPARE(ShownMessages().first().buttons.size(), 1);
        VerifyNewGame();
    }

    void reportAfterPlayedMovesMatchesTheBoard() {
        ClickSquare(1);
        ClickSquare(2);   // removes 3
        ClickSquare(1);
        ClickSquare(2);   // 3 is gone: a swap that removes nothing
        ClickSquare(4);
        ClickSquare(5);   // removes 9
        ClickSquare(6);
        ClickSquare(17);  // refused: not a swap
        ChooseSettleFromMenu();
        QCOMPARE(ShownMessages().size(), 1);
        const QString report = ShownMessages().first().text;
        QVERIFY2(report.startsWith(Shown(QStringLiteral("总共走了 3 步，其中消掉方格的有 2 步，您总共消去了 2 个方格，"
                                                        "台面还有 98 个方格。\r\n\r\n所用时间："))),
                 qPrintable(report));
        QVERIFY(!report.contains(kVictoryLine));
        VerifyNewGame();
    }
};

TQ_TEST_MAIN(SettlementTest)
#include "test_settlement.moc"
