// The shipped translations, read as the program reads them: each file holds every item of
// the English file, and each translated text keeps what the program fills in or shows as
// it stands (placeholders, numbers, line breaks, the accelerator).

#include "core/data/LanguageTexts.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <algorithm>

using namespace qv;

namespace {

QString shippedFolder()
{
    return qvtest::sourceDir() + QStringLiteral("/data/language/");
}

QByteArray readShipped(const QString& name)
{
    QFile f(shippedFolder() + name + QStringLiteral(".txt"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// What a text must carry over into any translation, in order of kind: "%1"-style and
// "{0}"-style placeholders, every number (a count, a key such as F12, a format such as
// #.00 or 0.05 reads as its digit groups), and the line breaks.
QStringList carried(const QString& text)
{
    static const QRegularExpression pieces(QStringLiteral(R"(%\d|\{\d\}|\d+|\r\n|\n)"));
    QStringList out;
    for (auto it = pieces.globalMatch(text); it.hasNext();)
        out << it.next().captured();
    std::sort(out.begin(), out.end());
    return out;
}

// The number of accelerators ("&" before a character other than "&") in a caption.
int accelerators(const QString& text)
{
    int count = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            ++count;
        ++i;
    }
    return count;
}

} // namespace

class LanguageFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void translationHoldsEveryEnglishItem_data()
    {
        QTest::addColumn<QString>("language");
        for (const char* name : {"French", "German", "Italian", "Portuguese", "Spanish"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void translationHoldsEveryEnglishItem()
    {
        QFETCH(QString, language);
        const QByteArray content = readShipped(language);
        QVERIFY2(!content.isEmpty(), qPrintable(language + QStringLiteral(".txt is not shipped")));

        // The file is whole: Windows-1252 with CR LF line ends, none of the five bytes the
        // code page leaves undefined, and the table loads it.
        QVERIFY(content.endsWith("\r\n"));
        QCOMPARE(content.count('\n'), content.count("\r\n"));
        for (const char undefined : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'})
            QVERIFY2(!content.contains(undefined), "a byte Windows-1252 does not define");
        LanguageTexts table;
        QVERIFY(table.loadFile(shippedFolder() + language + QStringLiteral(".txt")));

        const QStringList english = LanguageTexts::parseItems(readShipped(QStringLiteral("English")));
        const QStringList items = LanguageTexts::parseItems(content);
        QCOMPARE(items.size(), english.size());

        QStringList faults;
        for (int i = 0; i < items.size(); ++i) {
            const int n = i + 1;
            const QString lead = QString::number(n).rightJustified(4, u'0') + QStringLiteral(": ");
            const QString& item = items[i];
            const QString& englishItem = english[i];
            const auto fault = [&](const QString& what) {
                faults << QStringLiteral("%1: %2 (English \"%3\", %4 \"%5\")")
                              .arg(n)
                              .arg(what, englishItem.mid(LanguageTexts::LeadLength), language,
                                   item.mid(LanguageTexts::LeadLength));
            };
            if (!item.startsWith(lead)) {
                fault(QStringLiteral("the item does not begin with its lead"));
                continue;
            }
            const QString text = item.mid(LanguageTexts::LeadLength);
            const QString englishText = englishItem.mid(LanguageTexts::LeadLength);
            // A number without a text of its own keeps its placeholder as it is.
            if (englishText == QStringLiteral("Text %1").arg(n)) {
                if (text != englishText)
                    fault(QStringLiteral("the placeholder was changed"));
                continue;
            }
            if (text.trimmed().isEmpty() && !englishText.trimmed().isEmpty())
                fault(QStringLiteral("empty"));
            if (carried(text) != carried(englishText))
                fault(QStringLiteral("placeholders, numbers or line breaks differ"));
            if (accelerators(text) != accelerators(englishText))
                fault(QStringLiteral("the accelerator differs"));
            // Texts joined to others keep the blanks at their ends.
            if (text.startsWith(u' ') != englishText.startsWith(u' ')
                || text.endsWith(u' ') != englishText.endsWith(u' '))
                fault(QStringLiteral("the blanks at the ends differ"));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QV_TEST(LanguageFilesTest)
#include "LanguageFilesTest.moc"
