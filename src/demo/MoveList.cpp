/*
 * Cuts and reads move lists held in a QString by lending its UTF-16 text to the readers that work
 * without Qt, and builds the winning list that comes with the game.
 */
#include "demo/MoveList.h"

namespace {

// Borrows the text without copying, so the view is valid only while text lives unchanged.
std::u16string_view View(const QString& text) { return {QStringView(text).utf16(), std::size_t(text.size())}; }

QString BuildSolution() {
    QStringList lines{QStringLiteral("1,91")};
    // 91 against 11..90, each ten followed once more by its second square.
    for (int tens = 1; tens <= 8; ++tens) {
        // For tens = 1 this gives 91,11 to 91,20, then 91,12 again. In all 1 + 80 + 7 + 6 + 17 =
        // 111 lines.
        for (int n = tens * 10 + 1; n <= tens * 10 + 10; ++n) lines << QStringLiteral("91,%1").arg(n);
        if (tens < 8) lines << QStringLiteral("91,%1").arg(tens * 10 + 2);
    }
    for (int n = 93; n <= 98; ++n) lines << QStringLiteral("99,%1").arg(n);
    lines << QStringList{QStringLiteral("100,98"), QStringLiteral("82,1"), QStringLiteral("84,89"),
                         QStringLiteral("1,90"),   QStringLiteral("90,89"), QStringLiteral("89,1"),
                         QStringLiteral("1,88"),   QStringLiteral("82,100"), QStringLiteral("88,87"),
                         QStringLiteral("87,1"),   QStringLiteral("1,86"),  QStringLiteral("86,85"),
                         QStringLiteral("85,1"),   QStringLiteral("1,84"),  QStringLiteral("84,100"),
                         QStringLiteral("1,99"),   QStringLiteral("1,99")};
    return lines.join(QStringLiteral("\r\n"));
}

}  // namespace

QStringList MoveListLines(const QString& list) {
    QStringList lines;
    const std::u16string_view all = View(list);
    ForEachListLine(all, [&](std::u16string_view line) {
        // Each line is a view into all, so the pointer difference is its position in list.
        lines << list.mid(qsizetype(line.data() - all.data()), qsizetype(line.size()));
    });
    return lines;
}

MoveLine ParseMoveLine(const QString& line) { return ReadMoveLine(View(line)); }

const QString& BuiltInSolution() {
    static const QString solution = BuildSolution();
    return solution;
}
