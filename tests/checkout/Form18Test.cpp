#include "checkout/Form18.h"
#include "checkout/TillTotals.h"
#include "shell/Form14.h"
#include "shell/Form7.h"
#include "core/Language.h"
#include "core/WizardPanel.h"
#include "core/data/LanguageTexts.h"
#include "platform/PrintCanvas.h"
#include "printing/TransactionPrinting.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "core/data/UnitOfWork.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/TouchWindowFixture.h"
#include "support/DecimalSymbols.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <tuple>

using namespace qv;
using namespace qvtest;

namespace {

double figure(TestApp& t, const char* name)
{
    return t.db(DataFile::Prefs).scalar(QStringLiteral("SELECT \"%1\" FROM \"Global3\"").arg(QLatin1String(name))).toDouble();
}

void typeInto(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

void prepare(TestApp& t, const QString& symbol)
{
    // The built-in English, whose windows keep their own captions, and money in "0.00".
    t.installLanguageFiles();
    startAsTheShop(t.app());
    t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("DecimalType"), symbol},
                                                   {QStringLiteral("StartBalance"), 50.0},
                                                   {QStringLiteral("AddWith"), 0.0},
                                                   {QStringLiteral("Turnover"), 200.0},
                                                   {QStringLiteral("TillBalance"), 250.0},
                                                   {QStringLiteral("N1"), 120.0},
                                                   {QStringLiteral("N3"), 80.0},
                                                   {QStringLiteral("N2"), QVariant()},
                                                   {QStringLiteral("N7"), 20.0}});
}

// Another program on this station stores a sale: it adds `sets` to the till's figures in
// the transaction that stores it, as a completed sale does.
void saleStoredElsewhere(TestApp& t, const QString& sets)
{
    TestApp other(t.folder());
    UnitOfWork work(other.app(), {TillTotals::table(other.app())});
    TillTotals(work).update(sets);
    work.commit();
}

// The text drawn on the line of `caption` after it (the amount), or nullptr.
const CanvasItem* amountBeside(const CanvasItemList& items, const QString& caption)
{
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        if (items[i].kind == CanvasItem::Kind::Text && items[i].text == caption) {
            const CanvasItem& next = items[i + 1];
            if (next.kind == CanvasItem::Kind::Text && next.pos.y() == items[i].pos.y() && !next.text.isEmpty())
                return &next;
            return nullptr;
        }
    }
    return nullptr;
}

// A second language whose every text differs from the shipped English: text n reads
// "Zweit n".
void loadSecondLanguage(TestApp& t)
{
    const QString path = t.path(QStringLiteral("language/Zweit.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (int n = 1; n <= LanguageTexts::Count; ++n)
        file.write(QStringLiteral("%1Zweit %2\r\n").arg(n, LanguageTexts::LeadLength, 10, QLatin1Char('0')).arg(n).toLatin1());
    file.close();
    // Chosen as the POS settings page stores the choice, and taken as the start takes it.
    t.app().settings().setField(QStringLiteral("Global3"), QStringLiteral("Group07"), QStringLiteral("Zweit"));
    t.app().settings().store(QStringLiteral("Global3"));
    SelectLanguage(t.app());
    QCOMPARE(t.app().state().LanguageIsDefault, qint16(0));
    QCOMPARE(t.app().text(208), QStringLiteral("Zweit 208"));
}

QString captionOf(const QLineEdit* box)
{
    const auto* label = box->parentWidget()->findChild<QLabel*>(QStringLiteral("Caption") + box->objectName());
    return label ? label->text() : QString();
}

} // namespace

class Form18Test : public QObject
{
    Q_OBJECT

private slots:
    // The window shows the record as it is (another station's sale included); Modify opens
    // the entry; OK sets the float and adds the additions less withdrawals.
    void balanceFromTheRecordAndModify_data()
    {
        qvtest::bothDecimalSymbols();
    }
    void balanceFromTheRecordAndModify()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepare(t, symbol);
        App& a = t.app();
        Form18& till = a.form<Form18>();
        a.show(till);
        QCOMPARE(till.Turnover->text(), QStringLiteral("200") + symbol + QStringLiteral("00"));
        QCOMPARE(till.TillBalance->text(), QStringLiteral("250") + symbol + QStringLiteral("00"));
        QVERIFY(!till.Frame1->isEnabled());
        // Another station stores a sale of 10 while the window is away.
        till.hide();
        saleStoredElsewhere(t, QStringLiteral("\"Turnover\" = \"Turnover\" + 10, \"TillBalance\" = \"TillBalance\" + 10"));
        a.show(till);
        QCOMPARE(till.Turnover->text(), QStringLiteral("210") + symbol + QStringLiteral("00"));

        QTest::mouseClick(till.Command4, Qt::LeftButton);
        QVERIFY(till.Frame1->isEnabled());
        typeInto(till.StartBalance, QStringLiteral("100"));
        QCOMPARE(till.TillBalance->text(), QStringLiteral("310") + symbol + QStringLiteral("00"));
        typeInto(till.Text2, QStringLiteral("20") + symbol + QStringLiteral("5"));
        typeInto(till.Text9, QStringLiteral("5"));
        QTest::mouseClick(till.Command2, Qt::LeftButton);
        QCOMPARE(figure(t, "StartBalance"), 100.0);
        QCOMPARE(figure(t, "AddWith"), 15.5);
        QCOMPARE(figure(t, "TillBalance"), 325.5);
        QCOMPARE(figure(t, "Turnover"), 210.0);
        QVERIFY(!till.isVisible());
    }

    // Under a language other than the default every caption comes from the language
    // table; in either, each of the thirteen amounts has the currency symbol beside it,
    // the explanation of the balance boxes shows above them and that of the takings above
    // the takings once Details is clicked.
    void captionsAndExplanations_data()
    {
        QTest::addColumn<bool>("second");
        QTest::newRow("built-in English") << false;
        QTest::newRow("second language") << true;
    }
    void captionsAndExplanations()
    {
        QFETCH(bool, second);
        TestApp t;
        prepare(t, QStringLiteral("."));
        if (second)
            loadSecondLanguage(t);
        QVERIFY(!QTest::currentTestFailed());
        const auto text = [&](int n, const char* builtIn) {
            return second ? QStringLiteral("Zweit %1").arg(n) : QString::fromUtf8(builtIn);
        };
        App& a = t.app();
        // The shop's currency symbol, taken as the station starts.
        touchwin::storeSetting(t, QStringLiteral("CurrencyPrefix"), QStringLiteral("€"));
        touchwin::startUp<Touch2>(t);
        Form18& till = a.form<Form18>();
        a.show(till);
        QCOMPARE(till.windowTitle(), text(208, "Till (Cash Drawer) Balance"));
        QVERIFY(till.BalanceNote->isVisible());
        QVERIFY(!till.TakingsNote->isVisible());
        QCOMPARE(till.BalanceNote->text(),
                 text(406, "Enter Float at start of period (typically start of day). If money is removed or added "
                           "(other than automatically through sales), ensure the change is entered in the second box "
                           "below. Includes electronic receipts."));
        QCOMPARE(till.Image1->toolTip(), text(1410, "Empty Till"));
        QCOMPARE(till.Image1->text(), text(488, "Empty Till"));
        const std::tuple<QLineEdit*, int, const char*> boxes[] = {
            {till.StartBalance, 662, "Float"},  {till.Text2, 663, "Addition"},     {till.Text9, 664, "Withdrawal"},
            {till.Text1, 665, "Net additions/withdrawals"}, {till.Turnover, 666, "Turnover"},
            {till.TillBalance, 667, "Till balance"}, {till.Text3, 656, "Cash"},   {till.Text4, 657, "Cheque"},
            {till.Text6, 658, "Credit Card"},   {till.Text5, 659, "EFTPOS"},       {till.Text7, 660, "Other"},
            {till.Text8, 661, "Invoice"},       {till.Text10, 1149, "Tax included"}};
        for (const auto& [box, n, builtIn] : boxes) {
            QCOMPARE(captionOf(box), text(n, builtIn));
            const auto* currency = box->parentWidget()->findChild<QLabel*>(QStringLiteral("Currency") + box->objectName());
            QVERIFY(currency);
            QCOMPARE(currency->text(), QStringLiteral("€"));
        }
        const std::tuple<QPushButton*, int, const char*> buttons[] = {
            {till.Command2, 1, "&OK"},     {till.Command1, 13, "&Restore Balances"}, {till.Command3, 12, "&Details"},
            {till.Command4, 133, "&Modify"}, {till.Command5, 51, "&Print"}};
        for (const auto& [button, n, builtIn] : buttons)
            QCOMPARE(button->text(), text(n, builtIn));
        if (second) {
            QCOMPARE(till.Frame1000->Command1001->text(), text(119, ""));
            QCOMPARE(till.Frame1000->Command1000->text(), text(120, ""));
        }

        QTest::mouseClick(till.Command3, Qt::LeftButton);
        QVERIFY(till.TakingsNote->isVisible());
        QVERIFY(!till.BalanceNote->isVisible());
        QCOMPARE(till.TakingsNote->text(),
                 text(405, "The values shown below summarise the transactions undertaken since the last till clear. "
                           "They include credits/refunds but exclude till float and withdrawals. Values shown "
                           "negative (-) are credits."));
        QCOMPARE(till.windowTitle(), text(317, "Till Totals"));
        QCOMPARE(till.Command3->text(), text(67, "&Balance"));
        QTest::mouseClick(till.Command3, Qt::LeftButton);
        QVERIFY(till.BalanceNote->isVisible());
        QCOMPARE(till.windowTitle(), text(208, "Till (Cash Drawer) Balance"));
        QCOMPARE(till.Command3->text(), text(12, "&Details"));
    }

    // The first sale screen of the run brings the till up in front, holding the keyboard;
    // its OK, Enter or close box gives the keyboard back to the screen, so that a scan
    // typed straight away lands in the screen's entry box. Later activations leave the
    // till alone.
    void firstSaleScreenGetsTheKeyboardBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << QStringLiteral("OK");
        QTest::newRow("Enter") << QStringLiteral("Enter");
        QTest::newRow("close box") << QStringLiteral("close box");
    }
    void firstSaleScreenGetsTheKeyboardBack()
    {
        QFETCH(QString, how);
        TestApp t;
        touchwin::prepare(t);
        App& a = t.app();
        // The start and the first log-in's OK, as the shop starts.
        Touch2& screen = touchwin::startUp<Touch2>(t);
        Form7* manager = a.loadedForm<Form7>();
        QVERIFY(manager && manager->isVisible());
        QTest::mouseClick(manager->Command1, Qt::LeftButton);
        Form18* till = a.loadedForm<Form18>();
        QVERIFY(till && till->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(till->Command2));
        if (how == QLatin1String("OK"))
            QTest::mouseClick(till->Command2, Qt::LeftButton);
        else if (how == QLatin1String("Enter"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else
            QVERIFY(till->close() || till->isHidden());
        QVERIFY(!till->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(screen.Text18));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4000000000129"));
        QCOMPARE(screen.Text18->text(), QStringLiteral("4000000000129"));

        a.show(screen);
        QVERIFY(!till->isVisible());
    }

    // Opened from the Main Menu, OK leaves the menu for the log-in between sales, which
    // holds the keyboard; without simultaneous transactions its manager's controls but
    // Clear Data are off.
    void fromTheMainMenuToTheLogIn_data()
    {
        QTest::addColumn<int>("simultaneous");
        QTest::newRow("simultaneous transactions") << 1;
        QTest::newRow("one transaction at a time") << 0;
    }
    void fromTheMainMenuToTheLogIn()
    {
        QFETCH(int, simultaneous);
        TestApp t;
        t.installLanguageFiles();
        t.app().language().loadFile(t.path(QStringLiteral("language/English Default.txt")));
        prepare(t, QStringLiteral("."));
        App& a = t.app();
        // The shop's choice as the start-up window's box stores it, taken as the station
        // starts; then the Main Menu [F4] from the touch screen.
        t.dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"YN8\" = ?"), {simultaneous});
        Touch2& screen = touchwin::open<Touch2>(t);
        QTest::keyClick(screen.Text18, Qt::Key_F4);
        Form14* shown = a.loadedForm<Form14>();
        QVERIFY(shown && shown->isVisible());
        Form14& menu = *shown;
        QTest::mouseClick(menu.Image2, Qt::LeftButton);
        Form18* till = a.loadedForm<Form18>();
        QVERIFY(till && till->isVisible());
        QTest::mouseClick(till->Command2, Qt::LeftButton);
        QVERIFY(!till->isVisible());
        QVERIFY(!a.isLoaded<Form14>());
        Form7* logIn = a.loadedForm<Form7>();
        QVERIFY(logIn && logIn->isVisible() && logIn->isEnabled());
        QCOMPARE(a.state().TillOpenedFromMenu, qint16(0));
        if (simultaneous == 0) {
            QVERIFY(!logIn->Check2->isChecked());
            for (QWidget* w : std::initializer_list<QWidget*>{logIn->Check2, logIn->Command7, logIn->Command4,
                                                              logIn->Combo1, logIn->Command5, logIn->Text3})
                QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        }
        QTRY_VERIFY(logIn->holdsKeyboard());
    }

    // Empty Till keeps the figures for one restore and writes 0; Restore gives them back on
    // top of what was taken since; the takings view reads an empty figure as 0 on its own.
    void emptyTillAndRestore()
    {
        TestApp t;
        prepare(t, QStringLiteral("."));
        App& a = t.app();
        Form18& till = a.form<Form18>();
        a.show(till);
        QTest::mouseClick(till.Command3, Qt::LeftButton);
        QVERIFY(till.Frame2->isVisible());
        QCOMPARE(till.Text3->text(), QStringLiteral("120.00"));
        QCOMPARE(till.Text4->text(), QStringLiteral("0.00"));
        QCOMPARE(till.Text6->text(), QStringLiteral("80.00"));
        QVERIFY(t.db(DataFile::Prefs).scalar(QStringLiteral("SELECT \"N2\" FROM \"Global3\"")).isNull());
        QTest::mouseClick(till.Command3, Qt::LeftButton);
        QVERIFY(till.Frame1->isVisible());

        t.dialogs().answers.enqueue(Answer::No);
        QTest::mouseClick(till.Image1, Qt::LeftButton);
        QCOMPARE(figure(t, "Turnover"), 200.0);

        t.dialogs().answers.enqueue(Answer::Yes);
        QTest::mouseClick(till.Image1, Qt::LeftButton);
        for (const char* name : Form18::fieldNames())
            QCOMPARE(figure(t, name), 0.0);
        QCOMPARE(till.TillBalance->text(), QStringLiteral("0.00"));
        QVERIFY(till.Command1->isEnabled());

        // A sale of 5 in cash after the clear.
        saleStoredElsewhere(t, QStringLiteral("\"Turnover\" = \"Turnover\" + 5, \"N1\" = \"N1\" + 5"));
        QTest::mouseClick(till.Command1, Qt::LeftButton);
        QCOMPARE(figure(t, "Turnover"), 205.0);
        QCOMPARE(figure(t, "N1"), 125.0);
        QCOMPARE(figure(t, "StartBalance"), 50.0);
        QCOMPARE(figure(t, "N7"), 20.0);
        QVERIFY(!till.Command1->isEnabled());
        QCOMPARE(till.Turnover->text(), QStringLiteral("205.00"));
    }

    // While the guided help runs the window shows its steps in the panel, the two halves
    // of one step joined; OK ends the guided help. The operator chooses the till's topic on
    // the transaction manager [F5] and goes to the till from the Main Menu [F4].
    void guidePanel()
    {
        TestApp t;
        prepare(t, QStringLiteral("."));
        App& a = t.app();
        Touch2& screen = touchwin::open<Touch2>(t);
        touchwin::startGuidedHelpFrom(t, screen, 1628);
        QTest::keyClick(screen.Text18, Qt::Key_F4);
        Form14* menu = a.loadedForm<Form14>();
        QVERIFY(menu && menu->isVisible());
        QTest::mouseClick(menu->Image2, Qt::LeftButton);
        Form18* shown = a.loadedForm<Form18>();
        QVERIFY(shown && shown->isVisible());
        Form18& till = *shown;
        QVERIFY(till.Frame1000->isVisible());
        QCOMPARE(till.Frame1000->caption(), a.text(1628));
        const QStringList steps = till.Frame1000->stepText().split(QStringLiteral("\n\n"));
        QCOMPARE(steps.size(), 8);
        QCOMPARE(steps.at(4), a.text(1793) + a.text(1794));
        QCOMPARE(steps.last(), a.text(1797));
        QTest::mouseClick(till.Command2, Qt::LeftButton);
        QCOMPARE(int(a.state().WizardActive), 0);
        QVERIFY(!till.Frame1000->isVisible());
    }

    // Print in the takings view: after Yes, one page with the company name, each figure
    // on its captioned line ending 3000 twips from the left edge, the card and EFTPOS
    // takings on their own lines; a tax figure that is not kept prints no amount. No
    // prints nothing.
    void printedTillReport_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("taxKept");
        QTest::newRow("point") << QStringLiteral(".") << true;
        QTest::newRow("comma, no tax figure") << QStringLiteral(",") << false;
    }
    void printedTillReport()
    {
        QFETCH(QString, symbol);
        QFETCH(bool, taxKept);
        TestApp t;
        prepare(t, symbol);
        App& a = t.app();
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("CoyName"), QStringLiteral("Corner Shop")},
                                                       {QStringLiteral("N4"), 33.5},
                                                       {QStringLiteral("N7"), taxKept ? 20.0 : 999999999.0}});
        a.settings().load();
        printingSession(a).recordOnly = true;
        Form18& till = a.form<Form18>();
        a.show(till);
        QVERIFY(!till.Command5->isEnabled());
        QTest::mouseClick(till.Command3, Qt::LeftButton);
        QVERIFY(till.Command5->isEnabled());

        t.dialogs().answers.enqueue(Answer::No);
        QTest::mouseClick(till.Command5, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1231});
        QVERIFY(printingSession(a).recorded.empty());

        t.dialogs().answers.enqueue(Answer::Yes);
        QTest::mouseClick(till.Command5, Qt::LeftButton);
        QCOMPARE(int(printingSession(a).recorded.size()), 1);
        const CanvasItemList& items = printingSession(a).recorded.front().items;
        QVERIFY(!items.empty());
        QCOMPARE(items.front().text, QStringLiteral("Corner Shop"));
        QVERIFY(items.front().font().bold);
        QCOMPARE(items.front().pos.y(), 200.0);
        const auto amount = [&](double v) {
            return QString::number(v, 'f', 2).replace(QLatin1Char('.'), symbol);
        };
        const std::pair<QString, QString> lines[] = {
            {a.text(836), amount(50)},  {a.text(656), amount(120)}, {QStringLiteral("Cheque"), amount(0)},
            {a.text(658), amount(80)},  {a.text(299), amount(33.5)}, {a.text(667), amount(250)},
            {a.text(666), amount(200)},
        };
        for (const auto& [caption, value] : lines) {
            const CanvasItem* drawn = amountBeside(items, caption);
            QVERIFY2(drawn, qPrintable(caption));
            QCOMPARE(drawn->text, value);
            QVERIFY(!drawn->font().bold);
            QCOMPARE(std::round(drawn->pos.x() + drawn->width()), 3000.0);
        }
        const CanvasItem* tax = amountBeside(items, a.text(1149));
        if (taxKept)
            QVERIFY(tax && tax->text == amount(20));
        else
            QVERIFY(!tax);
        bool stamped = false;
        for (const CanvasItem& item : items)
            stamped = stamped || item.text.startsWith(a.text(1021) + QLatin1Char(' '));
        QVERIFY(stamped);
    }
};

QV_TEST(Form18Test)
#include "Form18Test.moc"
