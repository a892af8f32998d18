// tavmir-check as a player's list collector uses it: the real executable on
// real files, its JSON read back.
#include "demo/MoveList.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

// Runs the command line tool as a separate process and judges it by its exit code, its output and
// its JSON report. Write puts a list into the scratch folder shared by the tests, Check starts the
// tool on it and gathers the results in a Run, and the tests compare the report with a list worked
// out by hand. Exit code 0 stands for a won game, 1 for a list that was read but does not win, and
// 2 for input or arguments that could not be used. Shell scripts and signals cover what Check
// cannot set up.
class CheckTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Writes a file into the scratch folder and returns its full path. The file is closed when the
    // function returns, so its content is on disk before the tool starts; an existing file of that
    // name is overwritten.
    QString Write(const QString& name, const QByteArray& content) {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
        file.write(content);
        return path;
    }

    // The report is an empty object when the output is not a JSON object, and missing fields then
    // read as 0, false or empty text; the exit code has to be checked along with it.
    struct Run {
        int exitCode;
        QJsonObject report;
        QByteArray out, err;
    };

    static Run Check(const QStringList& args, const QByteArray& input = {}) {
        QProcess p;
        p.start(QStringLiteral(TQ_CHECK_EXE), args);
        // Null means no input at all, while an empty but non-null array would be sent as input
        // that ends at once. Closing the channel is what tells the tool that its standard input is
        // complete.
        if (!input.isNull()) {
            p.write(input);
            p.closeWriteChannel();
        }
        if (!p.waitForFinished(300000)) qFatal("tavmir-check did not finish");
        Run r{p.exitCode(), {}, p.readAllStandardOutput(), p.readAllStandardError()};
        r.report = QJsonDocument::fromJson(r.out).object();
        return r;
    }

    // Collects the line numbers of moves that were made although the square named by their sum had
    // already been removed.
    static QList<int> GoneLines(const QJsonObject& report) {
        QList<int> lines;
        for (const QJsonValue& m : report[QStringLiteral("moves")].toArray())
            if (m[QStringLiteral("outcome")].toString() == QStringLiteral("gone")) lines << m[QStringLiteral("line")].toInt();
        return lines;
    }

private Q_SLOTS:
    void builtInSolutionWins() {
        const Run r = Check({QStringLiteral("--json"), Write("builtin.txt", BuiltInSolution().toUtf8())});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject& j = r.report;
        // The 111 moves are 99 that remove a square and the 12 listed by GoneLines below. The 99
        // removing moves bring the count to 100 because the winning one leaves the board empty.
        QCOMPARE(j["lines"].toInt(), 111);
        QCOMPARE(j["linesPlayed"].toInt(), 111);
        QCOMPARE(j["skippedLines"].toInt(), 0);
        QCOMPARE(j["refusedPairs"].toInt(), 0);
        QCOMPARE(j["totalMoves"].toInt(), 111);
        QCOMPARE(j["eliminatingMoves"].toInt(), 99);
        QCOMPARE(j["removedCount"].toInt(), 100);
        QCOMPARE(j["squaresLeft"].toInt(), 0);
        QVERIFY(j["won"].toBool());
        QCOMPARE(j["remaining"].toArray().size(), 0);
        QCOMPARE(GoneLines(j), (QList<int>{12, 23, 34, 45, 56, 67, 78, 89, 97, 99, 103, 106}));
        const QJsonArray moves = j["moves"].toArray();
        QCOMPARE(moves.size(), 111);
        const QJsonObject first = moves.first().toObject();
        QCOMPARE(first["caption"].toString(), QStringLiteral("01 + 91 = 92"));
        QCOMPARE(first["removed"].toInt(), 92);
        QCOMPARE(moves.last()["outcome"].toString(), QStringLiteral("won"));
        // The winning move names no single removed square, so its entry holds null.
        QVERIFY(moves.last()["removed"].isNull());
        QVERIFY(j["steps"].toString().startsWith(QStringLiteral("01,91\r\n91,11\r\n")));
        QCOMPARE(j["steps"].toString().count(QStringLiteral("\r\n")), 111);
    }

    void refusedPairsAndSkippedLines() {
        // Line 2 is diagonal (refused), line 3 out of range, line 4 names a
        // square removed by line 1, line 5 has no second number.
        const QByteArray list = "1,91\r\n2,13\r\n0,5\r\n92,3\r\n7\r\n57,67\r\n";
        const Run r = Check({QStringLiteral("--json"), Write("mixed.txt", list)});
        QCOMPARE(r.exitCode, 1);
        const QJsonObject& j = r.report;
        // The CR LF at the end of the list does not start a seventh line.
        QCOMPARE(j["lines"].toInt(), 6);
        QCOMPARE(j["linesPlayed"].toInt(), 3);
        QCOMPARE(j["skippedLines"].toInt(), 3);
        QCOMPARE(j["refusedPairs"].toInt(), 1);
        QCOMPARE(j["totalMoves"].toInt(), 2);
        QCOMPARE(j["eliminatingMoves"].toInt(), 2);
        QCOMPARE(j["removedCount"].toInt(), 2);
        QCOMPARE(j["squaresLeft"].toInt(), 98);
        QVERIFY(!j["won"].toBool());
        const QJsonArray moves = j["moves"].toArray();
        QCOMPARE(moves.size(), 3);
        QCOMPARE(moves[1]["outcome"].toString(), QStringLiteral("refused"));
        QCOMPARE(moves[1]["caption"].toString(), QStringLiteral("两者不能对调。对调的范围是纵横方格（详细请右键查询规则）"));
        QCOMPARE(moves[2]["line"].toInt(), 6);
        QCOMPARE(moves[2]["caption"].toString(), QStringLiteral("57 + 67 = 124(24)"));
        // The board as the report counted it: 01 and 91 exchanged, 92 and 24 gone.
        const QJsonArray remaining = j["remaining"].toArray();
        QCOMPARE(remaining.size(), 98);
        // An entry is number, column, row: 01 has taken the cell of 91, the first column of the
        // tenth row.
        QCOMPARE(remaining[0].toArray(), (QJsonArray{1, 0, 9}));
        for (const QJsonValue& v : remaining) QVERIFY(v[0].toInt() != 92 && v[0].toInt() != 24);
        // The steps hold the moves made; the refused pair leaves no trace in them.
        QCOMPARE(j["steps"].toString(), QStringLiteral("01,91\r\n57,67\r\n"));

        // Stopping at the first bad line plays line 1 and the refused line 2 only.
        const Run stopped = Check({QStringLiteral("--json"), QStringLiteral("--stop-at-error"), dir.filePath("mixed.txt")});
        QCOMPARE(stopped.exitCode, 1);
        QCOMPARE(stopped.report["linesPlayed"].toInt(), 2);
        // The line that stops the run is not counted as skipped.
        QCOMPARE(stopped.report["skippedLines"].toInt(), 0);
        QCOMPARE(stopped.report["removedCount"].toInt(), 1);
    }

    void emptyListAndStandardInput() {
        // An empty list is valid input: the tool reports a full board and exit code 1, not the 2
        // of an unreadable file.
        const Run r = Check({QStringLiteral("--json"), Write("empty.txt", QByteArray())});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.report["lines"].toInt(), 0);
        QCOMPARE(r.report["totalMoves"].toInt(), 0);
        QCOMPARE(r.report["squaresLeft"].toInt(), 100);
        QCOMPARE(r.report["remaining"].toArray().size(), 100);
        QCOMPARE(r.report["steps"].toString(), QString());

        // A dash reads the list from standard input; without the JSON option the result comes as
        // text.
        const Run piped = Check({QStringLiteral("-")}, BuiltInSolution().toUtf8());
        QCOMPARE(piped.exitCode, 0);
        QVERIFY(piped.out.contains("won"));
    }

    void unreadableInputAndBadArguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("missing file") << QStringList{QStringLiteral("/nonexistent/moves.txt")};
        QTest::newRow("a folder") << QStringList{QDir::tempPath()};
        QTest::newRow("no file") << QStringList{QStringLiteral("--json")};
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--fast"), QStringLiteral("x")};
    }

    void unreadableInputAndBadArguments() {
        QFETCH(QStringList, args);
        const Run r = Check(args);
        QCOMPARE(r.exitCode, 2);
        // Nothing goes to standard output on an error, so a program that reads the report cannot
        // take the message for one.
        QVERIFY(r.out.isEmpty());
        QVERIFY(r.err.startsWith("tavmir-check: "));
    }

    // Lists saved elsewhere: a UTF-8 byte order mark, GB18030 with full-width digits.
    void encodings_data() {
        QTest::addColumn<QByteArray>("list");
        // The literal is split after the mark because a hex escape takes in every hex digit that
        // follows: the 1 would otherwise become part of the last byte.
        QTest::newRow("UTF-8 with a byte order mark") << QByteArray("\xEF\xBB\xBF" "1,91\r\n91,11");
        QTest::newRow("GB18030, full-width digits") << QByteArray("\xA3\xB1,\xA3\xB9\xA3\xB1\r\n91,\xA3\xB1\xA3\xB1");
    }

    void encodings() {
        QFETCH(QByteArray, list);
        const Run r = Check({QStringLiteral("--json"), Write("encoded.txt", list)});
        // Both rows must be read as 1,91 and 91,11, two valid moves that do not win.
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.report["skippedLines"].toInt(), 0);
        QCOMPARE(r.report["steps"].toString(), QStringLiteral("01,91\r\n91,11\r\n"));
    }

    // Endless input stops at the documented limit; any file name opens.
    void hostileInput_data() {
        QTest::addColumn<QString>("script");   // $0 the tool, $1 a scratch folder
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("err");
        // With exec the tool takes the place of the shell, so its exit code arrives unchanged.
        QTest::newRow("/dev/zero") << QStringLiteral("exec \"$0\" /dev/zero") << 2 << QByteArray("64 MiB");
        // The exit code of a pipe is that of its last command, here the tool.
        QTest::newRow("endless pipe") << QStringLiteral("yes 1,91 | \"$0\" -") << 2 << QByteArray("64 MiB");
        // The shell makes the name, since a byte that is not valid UTF-8 would not survive a
        // QString. The exit code is kept in r because rm would replace it.
        QTest::newRow("name not valid UTF-8")
            << QStringLiteral("f=\"$1/moves-$(printf '\\377').txt\"; printf '1,91' > \"$f\"; \"$0\" \"$f\"; r=$?; "
                              "rm \"$f\"; exit $r") << 1
            << QByteArray();
    }

    void hostileInput() {
        QFETCH(QString, script);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, err);
        QProcess p;
        // After sh -c and the script, the next two arguments become $0 and $1, so the paths need
        // no quoting inside the script text.
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral(TQ_CHECK_EXE), dir.path()});
        QVERIFY(p.waitForFinished(300000));
        QCOMPARE(p.exitCode(), exitCode);
        const QByteArray stderrText = p.readAllStandardError();
        // An empty expectation demands silence on standard error; otherwise the message needs both
        // the tool's prefix and the expected words.
        QVERIFY2(err.isEmpty() ? stderrText.isEmpty() : stderrText.startsWith("tavmir-check: ") && stderrText.contains(err),
                 stderrText.constData());
    }

    // A run ended by a signal removes its temporary folder.
    void signalLeavesNoFolder_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void signalLeavesNoFolder() {
        QFETCH(int, signal);
        QTemporaryDir tmp;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // An empty folder of its own makes whatever the run creates there easy to see. The
        // inherited runtime folder is taken out so that it has no say in where the files go.
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        p.setProcessEnvironment(env);
        // 20000 lines keep the tool busy long enough for the signal to reach it in the middle of
        // its work.
        p.start(QStringLiteral(TQ_CHECK_EXE), {Write("long.txt", QByteArray("1,2\r\n").repeated(20000))});
        QVERIFY(p.waitForStarted());
        const QDir folder(tmp.path());
        // Waits up to 60 seconds, 6000 times 10 ms, for the folder to appear. A signal sent
        // earlier would find nothing to clean up and the test would prove nothing.
        for (int i = 0; i < 6000 && folder.isEmpty() && p.state() == QProcess::Running; ++i) QThread::msleep(10);
        QVERIFY2(!folder.isEmpty(), "the run made no temporary folder");
        ::kill(pid_t(p.processId()), signal);
        QVERIFY(p.waitForFinished(300000));
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);   // ended by the signal, as without the clean-up
        QVERIFY2(folder.isEmpty(), qPrintable(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ')));
    }

#ifdef TQ_SOLVE_EXE
    // Every list the solver prints is a win by the game's own rules.
    void solverListsPassTheCheck() {
        // A seed selects the solver's run, so a failing seed named in the message can be run again
        // by itself.
        for (int seed = 1; seed <= 8; ++seed) {
            QProcess solve;
            solve.start(QStringLiteral(TQ_SOLVE_EXE), {QStringLiteral("--seed"), QString::number(seed)});
            QVERIFY(solve.waitForFinished(60000));
            QCOMPARE(solve.exitCode(), 0);
            const QByteArray list = solve.readAllStandardOutput();
            const Run r = Check({QStringLiteral("--json"), Write(QStringLiteral("solve%1.txt").arg(seed), list)});
            QVERIFY2(r.exitCode == 0, qPrintable(QStringLiteral("seed %1 does not win").arg(seed)));
            // The solver's lists have 99 moves, against 111 in the built-in solution, with no line
            // wasted on a refused or skipped pair.
            QCOMPARE(r.report["totalMoves"].toInt(), 99);
            QCOMPARE(r.report["refusedPairs"].toInt(), 0);
            QCOMPARE(r.report["skippedLines"].toInt(), 0);
        }
    }
#endif
};

TQ_TEST_MAIN(CheckTest)
#include "test_check.moc"
