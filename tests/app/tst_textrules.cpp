/*
 * Table-driven QTest cases check two text helpers: tw::splitLines, which breaks text into lines,
 * and tw::leadingNumberText, which takes the number at the start of a string under a NumberShape.
 * Each _data slot adds named rows through a local lambda. The matching test slot fetches one row's
 * columns and compares the helper's result with the expected value. QTEST_APPLESS_MAIN runs the
 * slots without an application object, since no widgets are involved.
 */
#include "core/text/LeadingNumber.h"
#include "core/text/TextLines.h"

#include <QTest>

using tw::NumberShape;

class TextRulesTest : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void leadingNumber_data();
    void leadingNumber();
};

void TextRulesTest::lines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // Converts the UTF-8 literal so rows can be written as plain C strings; the expected list is
    // passed through unchanged.
    const auto row = [](const char* name, const char* text, QStringList expected) {
        QTest::newRow(name) << QString::fromUtf8(text) << expected;
    };
    row("empty text", "", {});
    row("CR LF, LF and CR each end a line", "a\r\nb\nc\rd",
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    row("a final break adds no line", "a\r\n", {QStringLiteral("a")});
    // LF then CR is not the CR LF pair, so it counts as two breaks and leaves an empty line
    // between "a" and "b".
    row("LF CR is two breaks", "a\n\rb", {QStringLiteral("a"), QString(), QStringLiteral("b")});
    row("empty lines inside are kept", "a\r\n\r\n\r\nb",
        {QStringLiteral("a"), QString(), QString(), QStringLiteral("b")});
    // The first LF ends "a" and the second ends an empty line; only the break at the very end adds
    // nothing, so one empty line remains.
    row("only the last empty line goes", "a\n\n", {QStringLiteral("a"), QString()});
    row("blanks and commas stay", " x, \"y\" \t", {QStringLiteral(" x, \"y\" \t")});
}

void TextRulesTest::lines() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(tw::splitLines(text), expected);
}

void TextRulesTest::leadingNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("decimal");
    QTest::addColumn<bool>("blanksInside");
    QTest::addColumn<bool>("anyWhiteSpace");
    QTest::addColumn<QString>("expected");

    // NumberShape's three flags go into separate bool columns, and leadingNumber rebuilds the
    // shape from them.
    const auto row = [](const char* name, const char* text, NumberShape shape, const char* expected) {
        QTest::newRow(name) << QString::fromUtf8(text) << shape.decimal << shape.blanksInside
                            << shape.anyWhiteSpace << QString::fromUtf8(expected);
    };
    // decimal takes a point and an exponent, lenient also passes over blanks inside the number,
    // and whole takes digits only but skips any white space before them.
    const NumberShape decimal{.decimal = true};
    const NumberShape lenient{.decimal = true, .blanksInside = true};
    const NumberShape whole{.decimal = false, .anyWhiteSpace = true};

    // Leading space and tab are skipped, the sign is kept, and "e+3" is kept because digits follow
    // it; the number ends at "x".
    row("decimal with exponent", " \t-1.5e+3x", decimal, "-1.5e+3");
    row("letter e without digits ends before it", "7each", decimal, "7");
    row("exponent sign without digits", "2e-", decimal, "2");
    row("second point ends it", "1.2.3", decimal, "1.2");
    row("no whole part", ".5", decimal, ".5");
    row("whole part only", "+4.", decimal, "+4.");
    row("sign alone", "-", decimal, "");
    row("point alone", ".", decimal, "");
    row("word", "beta", decimal, "");
    row("blank inside ends a decimal", "1 2", decimal, "1");
    // With this shape a line break is not skipped as leading space, so nothing is taken; the whole
    // shape in the row "any white space before a whole" skips CR, LF, VT and FF.
    row("line break is no blank for a decimal", "\n5", decimal, "");
    // The blanks between sign, digits, point and exponent are dropped from the result, so " - 1 2
    // . 5 e 1 x" yields "-12.5e1".
    row("blanks inside passed over", " - 1 2 . 5 e 1 x", lenient, "-12.5e1");
    // The "e" has no digits after it, so the number ends at "3" and the blank before the "e" is
    // not carried into the result.
    row("blanks before an e without digits", "3 e x", lenient, "3");
    row("whole stops at the point", "8.5", whole, "8");
    row("whole takes no exponent", "8e2", whole, "8");
    row("any white space before a whole", "\r\n\v\f 12a", whole, "12");
    row("blank inside ends a whole", "1 2", whole, "1");
    row("empty", "", whole, "");
}

void TextRulesTest::leadingNumber() {
    QFETCH(QString, text);
    QFETCH(bool, decimal);
    QFETCH(bool, blanksInside);
    QFETCH(bool, anyWhiteSpace);
    QFETCH(QString, expected);
    const NumberShape shape{.decimal = decimal, .blanksInside = blanksInside, .anyWhiteSpace = anyWhiteSpace};
    QCOMPARE(tw::leadingNumberText(text, shape), expected);
}

QTEST_APPLESS_MAIN(TextRulesTest)
#include "tst_textrules.moc"
