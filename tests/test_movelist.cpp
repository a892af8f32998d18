// Move lists: the built-in solution and the reading of lines and numbers.
#include "demo/MoveList.h"
#include "support/TestSupport.h"
#include "ui/Text.h"

// Checks the reading of move lists along two routes that must agree: text cut into lines and
// parsed line by line, and raw UTF-8 bytes read in one call. The built-in list is compared with a
// copy written out by hand. Table rows then fix where lines are cut, which two numbers each line
// gives and whether the pair lies on the board. Both the rows' text and a set of odd byte
// sequences go through the two private helpers, which reduce each route to a list of number pairs
// so that one comparison covers count, order and values.
class MoveListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void builtInSolution() {
        const QString& list = BuiltInSolution();
        // The 111 lines hold 547 characters, and the 110 CR LF between them add 220, which makes
        // 767.
        QCOMPARE(TextLength(list), 767);
        // The same size in UTF-8 shows that the list is plain ASCII, as any other character would
        // take more than one byte.
        QCOMPARE(list.toUtf8().size(), 767);
        QVERIFY(!list.endsWith(QStringLiteral("\r\n")));
        // Written out as published, ten lines a row.
        const QString published = QStringLiteral(
            "1,91;91,11;91,12;91,13;91,14;91,15;91,16;91,17;91,18;91,19;"
            "91,20;91,12;91,21;91,22;91,23;91,24;91,25;91,26;91,27;91,28;"
            "91,29;91,30;91,22;91,31;91,32;91,33;91,34;91,35;91,36;91,37;"
            "91,38;91,39;91,40;91,32;91,41;91,42;91,43;91,44;91,45;91,46;"
            "91,47;91,48;91,49;91,50;91,42;91,51;91,52;91,53;91,54;91,55;"
            "91,56;91,57;91,58;91,59;91,60;91,52;91,61;91,62;91,63;91,64;"
            "91,65;91,66;91,67;91,68;91,69;91,70;91,62;91,71;91,72;91,73;"
            "91,74;91,75;91,76;91,77;91,78;91,79;91,80;91,72;91,81;91,82;"
            "91,83;91,84;91,85;91,86;91,87;91,88;91,89;91,90;99,93;99,94;"
            "99,95;99,96;99,97;99,98;100,98;82,1;84,89;1,90;90,89;89,1;"
            "1,88;82,100;88,87;87,1;1,86;86,85;85,1;1,84;84,100;1,99;"
            "1,99");
        const QStringList lines = MoveListLines(list);
        QCOMPARE(lines.size(), 111);
        // Comparing whole lists catches a changed order or a repeated line as well as a wrong
        // number; "91,12" and "1,99", for instance, rightly occur twice.
        QCOMPARE(lines, published.split(u';'));
        for (const QString& line : lines) QVERIFY2(ParseMoveLine(line).inRange(), qPrintable(line));
    }

    // One row per list: the lines it is cut into and what each line reads.
    void parse_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("lines");
        // Flattened, two entries for each line: line i has its first number at 2 * i and its
        // second at 2 * i + 1.
        QTest::addColumn<QList<int>>("numbers");   // first, second of each line
        QTest::addColumn<QString>("inRange");      // y or n for each line

        // A bare braced list cannot stand to the right of <<, so this wraps it into the
        // QStringList that the column expects.
        const auto L = [](std::initializer_list<QString> l) { return QStringList(l); };
        // The last line end closes its line and does not open an empty one after it, hence two
        // lines and not three.
        QTest::newRow("final CR LF") << QStringLiteral("1,91\r\n91,11\r\n") << L({"1,91", "91,11"})
                                     << QList<int>{1, 91, 91, 11} << "yy";
        // A second line end does make an empty line. It reads as 0,0 and so falls out of range.
        QTest::newRow("two final CR LF") << QStringLiteral("1,91\r\n91,11\r\n\r\n") << L({"1,91", "91,11", ""})
                                         << QList<int>{1, 91, 91, 11, 0, 0} << "yyn";
        QTest::newRow("leading CR LF") << QStringLiteral("\r\n1,91") << L({"", "1,91"})
                                       << QList<int>{0, 0, 1, 91} << "ny";
        // No text gives no lines at all, not one empty line.
        QTest::newRow("empty text") << QString() << QStringList() << QList<int>{} << "";
        // Lists copied on Linux end their lines in LF alone.
        QTest::newRow("LF line ends") << QStringLiteral("1,91\n91,11\n") << L({"1,91", "91,11"})
                                      << QList<int>{1, 91, 91, 11} << "yy";
        QTest::newRow("LF and CR LF mixed") << QStringLiteral("1,91\r\n91,11\n\n91,12")
                                            << L({"1,91", "91,11", "", "91,12"})
                                            << QList<int>{1, 91, 91, 11, 0, 0, 91, 12} << "yyny";
        QTest::newRow("leading LF") << QStringLiteral("\n1,91") << L({"", "1,91"}) << QList<int>{0, 0, 1, 91}
                                    << "ny";
        // A CR without LF does not cut. The second field is then "91\r91", and its number stops at
        // the CR, so 91 is read and the 11 after the next comma is ignored.
        QTest::newRow("lone CR stays in its line") << QStringLiteral("1,91\r91,11\r\n") << L({"1,91\r91,11"})
                                                   << QList<int>{1, 91} << "y";
        // Just the one CR directly before the LF belongs to the line end. The CR ahead of it stays
        // in the first line, and the one after the LF forms a line of its own that reads 0,0.
        QTest::newRow("CR before CR LF stays") << QStringLiteral("1,91\r\r\n\r") << L({"1,91\r", "\r"})
                                               << QList<int>{1, 91, 0, 0} << "yn";
        QTest::newRow("LF CR: the CR opens the next line") << QStringLiteral("1,91\n\r91,11")
                                                           << L({"1,91", "\r91,11"})
                                                           << QList<int>{1, 91, 91, 11} << "yy";
        QTest::newRow("leading zero") << QStringLiteral("01,91") << L({"01,91"}) << QList<int>{1, 91} << "y";
        QTest::newRow("zero") << QStringLiteral("0,5") << L({"0,5"}) << QList<int>{0, 5} << "n";
        QTest::newRow("101") << QStringLiteral("5,101") << L({"5,101"}) << QList<int>{5, 101} << "n";
        QTest::newRow("100 is the top") << QStringLiteral("100,1") << L({"100,1"}) << QList<int>{100, 1} << "y";
        // A missing second field reads as 0, which is below the range, so half a pair cannot pass
        // as a move.
        QTest::newRow("one number alone") << QStringLiteral("5") << L({"5"}) << QList<int>{5, 0} << "n";
        QTest::newRow("empty first field") << QStringLiteral(",5") << L({",5"}) << QList<int>{0, 5} << "n";
        // The range is tested on the truncated number: 100.7 becomes 100 and passes, though the
        // written value is above 100.
        QTest::newRow("truncated toward zero") << QStringLiteral("100.7,90") << L({"100.7,90"})
                                               << QList<int>{100, 90} << "y";
        QTest::newRow("91.9") << QStringLiteral("91.9,11") << L({"91.9,11"}) << QList<int>{91, 11} << "y";
        // Rounding down would give -1 here; cutting the fraction gives 0. Both are out of range,
        // so the number itself is compared.
        QTest::newRow("negative fraction") << QStringLiteral("-0.9,5") << L({"-0.9,5"}) << QList<int>{0, 5}
                                           << "n";
        QTest::newRow("full-width digits") << QStringLiteral("９１,１１") << L({"９１,１１"})
                                           << QList<int>{91, 11} << "y";
        // Unlike full-width digits, a full-width comma does not separate fields. The line is one
        // field whose number ends at that comma, and the second number is 0.
        QTest::newRow("full-width comma") << QStringLiteral("91，11") << L({"91，11"}) << QList<int>{91, 0}
                                          << "n";
        QTest::newRow("blanks around") << QStringLiteral(" 91 , 11 ") << L({" 91 , 11 "})
                                       << QList<int>{91, 11} << "y";
        QTest::newRow("ideographic space") << QStringLiteral("\u300091,\u300011") << L({"\u300091,\u300011"})
                                           << QList<int>{91, 11} << "y";
        QTest::newRow("third field") << QStringLiteral("91,11,7") << L({"91,11,7"}) << QList<int>{91, 11} << "y";
        QTest::newRow("exponents") << QStringLiteral("9.1e1,1.1E1") << L({"9.1e1,1.1E1"})
                                   << QList<int>{91, 11} << "y";
        QTest::newRow("1e2") << QStringLiteral("1e2,5") << L({"1e2,5"}) << QList<int>{100, 5} << "y";
        QTest::newRow("trailing text") << QStringLiteral("12abc,3x") << L({"12abc,3x"}) << QList<int>{12, 3}
                                       << "y";
        // Values no int holds must not wrap into the board's range.
        QTest::newRow("huge") << QStringLiteral("1e300,5") << L({"1e300,5"}) << QList<int>{-1, 5} << "n";
        // Kept to its low 32 bits, 4294967297 would become 1 and look like a valid square.
        QTest::newRow("2^32 + 1") << QStringLiteral("4294967297,5") << L({"4294967297,5"})
                                  << QList<int>{-1, 5} << "n";
        // The negative counterpart: -4294967295 plus 2^32 is also 1.
        QTest::newRow("-(2^32) + 1") << QStringLiteral("5,-4294967295") << L({"5,-4294967295"})
                                     << QList<int>{5, -1} << "n";
        QTest::newRow("beyond double") << QStringLiteral("5,1e999") << L({"5,1e999"}) << QList<int>{5, -1}
                                       << "n";
    }

    void parse() {
        QFETCH(QString, list);
        QFETCH(QStringList, lines);
        QFETCH(QList<int>, numbers);
        QFETCH(QString, inRange);
        const QStringList cut = MoveListLines(list);
        // A mismatch ends the test here, so the loop below can index numbers and inRange by line
        // without running past their ends.
        QCOMPARE(cut, lines);
        for (int i = 0; i < cut.size(); ++i) {
            const MoveLine move = ParseMoveLine(cut[i]);
            // -1: any value, only out of range matters.
            if (numbers[2 * i] != -1) QCOMPARE(move.first, numbers[2 * i]);
            if (numbers[2 * i + 1] != -1) QCOMPARE(move.second, numbers[2 * i + 1]);
            QCOMPARE(move.inRange(), inRange[i] == u'y');
        }
        // Each row also serves the byte reader. The pairs are compared exactly here, even for the
        // rows marked -1, so both routes must give the same value for a number that is out of
        // range.
        QCOMPARE(PlainReading(list.toUtf8()), GameReading(list.toUtf8()));
    }

    // The command-line solver decodes the bytes itself: it must read what the
    // game reads when the same bytes are pasted, whatever they hold.
    void bytesReadAsTheGameReadsThem_data() {
        QTest::addColumn<QByteArray>("bytes");
        // The literal is split because a hex escape takes every hex digit that follows: without
        // the gap, the 1 would become part of the escape.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF" "1,91\r\n91,11");
        QTest::newRow("mark not at the start") << QByteArray("1,91\r\n\xEF\xBB\xBF" "91,11");
        QTest::newRow("full-width digits and space") << QByteArray("\xEF\xBC\x91,\xE3\x80\x80\xEF\xBC\x99\xEF\xBC\x91");
        // Each broken sequence is followed by an ASCII digit, so a reader that skips a fixed
        // number of bytes would swallow the digit and read another number.
        QTest::newRow("cut short before a digit") << QByteArray("\xEF\xBC" "1,9\xE3\x80" "1");
        QTest::newRow("overlong digit") << QByteArray("\xC0\xB1,91\n2,\xE0\x80\xB9");
        QTest::newRow("surrogate and past U+10FFFF") << QByteArray("\xED\xA0\x80" "5,\xF4\x90\x80\x80" "6");
        QTest::newRow("stray continuations, high bytes") << QByteArray("\x80\xBF" "7,\xFF\xFE" "8\r\n\xF8" "9");
        QTest::newRow("four-byte character") << QByteArray("\xF0\x9F\x98\x80" "1,91\n\xF0\x9F" "2,3");
        // The length is given because the constructor would otherwise stop at the embedded NUL and
        // drop the rest.
        QTest::newRow("NUL and lone CR") << QByteArray("1\0,91\r\n\r9,1\r", 13);
        QTest::newRow("two-byte before comma") << QByteArray("12\xC2\xA0,3e1\xC3\xA9");
    }

    void bytesReadAsTheGameReadsThem() {
        QFETCH(QByteArray, bytes);
        // No expected numbers are listed: the game's reading is the measure, and the rows ask for
        // agreement alone.
        QCOMPARE(PlainReading(bytes), GameReading(bytes));
    }

private:
    using Read = QList<std::pair<int, int>>;
    // The route of pasted text: decode to QString, cut into lines, parse each one. Lines out of
    // range are kept too, so the nth pair belongs to the nth line.
    static Read GameReading(const QByteArray& bytes) {
        Read read;
        for (const QString& line : MoveListLines(QString::fromUtf8(bytes))) {
            const MoveLine m = ParseMoveLine(line);
            read.append({m.first, m.second});
        }
        return read;
    }
    static Read PlainReading(const QByteArray& bytes) {
        Read read;
        // The view carries its own length, so NUL bytes do not end it, and it points into bytes,
        // which outlives the loop.
        for (const MoveLine& m : ReadMoveList(std::string_view(bytes.constData(), std::size_t(bytes.size()))))
            read.append({m.first, m.second});
        return read;
    }
};

TQ_TEST_MAIN(MoveListTest)
#include "test_movelist.moc"
