#include "RegisterFixture.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "registers/Form11.h"
#include "registers/Form99.h"
#include "support/Choosers.h"
#include "support/DecimalSymbols.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

using namespace qv;
using namespace qvtest;
using namespace regtest;

namespace {

Form11& openCustomers(TestApp& t)
{
    Form11& f = t.app().form<Form11>();
    t.app().show(f);
    return f;
}

void setTillForReceipts(TestApp& t)
{
    t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global3\" SET \"Turnover\" = 0, \"TillBalance\" = 0, \"N5\" = 0"));
}

QStringList listTexts(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList listTexts(ValueListBox* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->text(i);
    return out;
}

// Clicks the find value `value` in the register's value list, as the operator picks it.
void clickValue(RegisterForm& f, const QString& value)
{
    const int row = listTexts(f.List2).indexOf(value);
    QVERIFY2(row >= 0, qPrintable(value));
    f.List2->scrollTo(f.List2->model()->index(row, 0));
    QTest::mouseClick(f.List2->viewport(), Qt::LeftButton, {}, f.List2->visualRect(f.List2->model()->index(row, 0)).center());
}

void chooseFindField(RegisterForm& f, const QString& caption)
{
    const QList<QListWidgetItem*> found = f.List1->findItems(caption, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    f.List1->setCurrentItem(found.first());
    f.List1_Click();
}

// The surnames of the cursor's records in its order.
QStringList cursorSurnames(RegisterForm& f)
{
    QStringList out;
    for (f.MoveFirst(); f.records() && !f.records()->isEOF(); f.records()->MoveNext())
        out << f.records()->field(QStringLiteral("Surname")).toString();
    f.MoveFirst();
    return out;
}

// The register closed by Cancel and opened again, as the shop does between two sales:
// the opening runs the activation (and its Update Balance) once more.
Form11& reopen(TestApp& t, Form11& f)
{
    QTest::mouseClick(f.Command7, Qt::LeftButton);
    return openCustomers(t);
}

double storedBalance(TestApp& t, qint64 row)
{
    return t.row(DataFile::Customer, QStringLiteral("Customers"), QStringLiteral("rowid = ?"), {row})
        .value(QStringLiteral("Balance"))
        .toDouble();
}

qint64 post(TestApp& t, const QString& account, double invoice, double received = 0, double balance = 0)
{
    return t.insertRow(DataFile::Customer, QStringLiteral("InvoiceRecord"),
                       {{QStringLiteral("CustomerNo"), account},
                        {QStringLiteral("Invoice"), invoice},
                        {QStringLiteral("Received"), received},
                        {QStringLiteral("Balance"), balance}});
}

int postingsOf(TestApp& t, const QString& account)
{
    return count(t, DataFile::Customer, QStringLiteral("InvoiceRecord"), QStringLiteral("\"CustomerNo\" = ?"), {account});
}

} // namespace

class RegisterWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // A new customer typed in through the Enter walk: the number is proposed from the
    // sequence, every Enter moves one box on, and the last box stores the record. An empty
    // name stores the "cash customer" text; the interlock is free again afterwards.
    void enterWalkStoresANewCustomer_data()
    {
        qvtest::bothDecimalSymbols();
    }
    void enterWalkStoresANewCustomer()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepare(t, symbol);
        addCustomer(t, QStringLiteral("A1"), QStringLiteral("Old"), 0, 4);
        Form11& f = openCustomers(t);
        QTest::mouseClick(f.Command2, Qt::LeftButton);
        QCOMPARE(f.mode(), RegisterForm::Mode::Adding);
        QCOMPARE(f.Text31->text(), QStringLiteral("5"));
        QCOMPARE(f.Text6->text(), QStringLiteral("5"));
        QCOMPARE(t.app().state().FlagHeld2, qint16(0)); // interlock switched off in tests: never marked
        QTest::keyClick(f.Text31, Qt::Key_Return); // keeps the proposed number
        QCOMPARE(f.focusWidget(), f.Text13);
        QTest::keyClick(f.Text13, Qt::Key_Return); // no name: the default is stored
        QTest::keyClicks(f.Text12, QStringLiteral("Mr J."));
        QTest::keyClick(f.Text12, Qt::Key_Return);
        QTest::keyClicks(f.Text1, QStringLiteral("Brown"));
        for (QLineEdit* b : {f.Text1, f.Text2, f.Text3, f.Text4, f.Text5, f.Text9, f.Text10})
            QTest::keyClick(b, Qt::Key_Return);
        QCOMPARE(f.focusWidget(), f.Text34);
        typeInto(f.Text34, QStringLiteral("150") + symbol + QStringLiteral("5"));
        QTest::keyClick(f.Text34, Qt::Key_Return);
        typeInto(f.Text11, QStringLiteral("7") + symbol + QStringLiteral("5"));
        QTest::keyClick(f.Text11, Qt::Key_Return);
        QCOMPARE(f.mode(), RegisterForm::Mode::Browse);
        const QVariantMap row = t.row(DataFile::Customer, QStringLiteral("Customers"), QStringLiteral("\"N10\" = 5"));
        QCOMPARE(row.value(QStringLiteral("CustNo")).toString(), QStringLiteral("5"));
        QCOMPARE(row.value(QStringLiteral("Company")).toString(), t.app().text(1041));
        QCOMPARE(row.value(QStringLiteral("Surname")).toString(), QStringLiteral("Brown"));
        QCOMPARE(row.value(QStringLiteral("MrMrs")).toString(), QStringLiteral("Mr J."));
        QCOMPARE(row.value(QStringLiteral("N9")).toDouble(), 150.5);
        QCOMPARE(row.value(QStringLiteral("NormalDC")).toDouble(), 7.5);
        QCOMPARE(row.value(QStringLiteral("PriceGroup")).toString(), t.app().text(869));
        QCOMPARE(row.value(QStringLiteral("YN4")).toInt(), 1);
        QCOMPARE(f.Text1->text(), QStringLiteral("Brown")); // the register shows the record stored
    }

    // The number is required: a save without it says so and keeps the record open; the
    // next press with a number stores it. An empty table starts the sequence at 1.
    void emptyNumberIsRefusedAndTheRecordStaysOpen()
    {
        TestApp t;
        prepare(t);
        Form11& f = openCustomers(t);
        QTest::mouseClick(f.Command2, Qt::LeftButton);
        QCOMPARE(f.Text31->text(), QStringLiteral("1"));
        typeInto(f.Text31, QString());
        t.dialogs().clear();
        QTest::mouseClick(f.Command2, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1265});
        QCOMPARE(f.mode(), RegisterForm::Mode::Adding);
        QCOMPARE(count(t, DataFile::Customer, QStringLiteral("Customers")), 0);
        typeInto(f.Text31, QStringLiteral("C-1"));
        QTest::mouseClick(f.Command2, Qt::LeftButton);
        QCOMPARE(f.mode(), RegisterForm::Mode::Browse);
        QCOMPARE(count(t, DataFile::Customer, QStringLiteral("Customers"), QStringLiteral("\"CustNo\" = 'C-1'")), 1);
    }

    // Cancel (no update) of a new record leaves the table exactly as it was: no stored
    // customer is removed in its place. Of an edit it leaves the stored values.
    void cancelNeverRemovesAStoredRecord()
    {
        TestApp t;
        prepare(t);
        addCustomer(t, QStringLiteral("1"), QStringLiteral("Adams"), 0, 1);
        addCustomer(t, QStringLiteral("2"), QStringLiteral("Baker"), 0, 2);
        Form11& f = openCustomers(t);
        QTest::mouseClick(f.Command2, Qt::LeftButton);
        typeInto(f.Text1, QStringLiteral("Never stored"));
        QTest::mouseClick(f.Command6, Qt::LeftButton);
        QCOMPARE(f.mode(), RegisterForm::Mode::Browse);
        QCOMPARE(cursorSurnames(f), (QStringList{QStringLiteral("Adams"), QStringLiteral("Baker")}));
        QCOMPARE(count(t, DataFile::Customer, QStringLiteral("Customers")), 2);

        QTest::mouseClick(f.Command19, Qt::LeftButton);
        QCOMPARE(f.mode(), RegisterForm::Mode::Editing);
        typeInto(f.Text1, QStringLiteral("Changed"));
        QTest::mouseClick(f.Command6, Qt::LeftButton);
        QCOMPARE(f.Text1->text(), QStringLiteral("Adams"));
        QCOMPARE(t.row(DataFile::Customer, QStringLiteral("Customers"), QStringLiteral("\"CustNo\" = '1'"))
                     .value(QStringLiteral("Surname"))
                     .toString(),
                 QStringLiteral("Adams"));

        QTest::mouseClick(f.Command19, Qt::LeftButton);
        typeInto(f.Text1, QStringLiteral("Allen"));
        QTest::mouseClick(f.Command2, Qt::LeftButton);
        QCOMPARE(t.row(DataFile::Customer, QStringLiteral("Customers"), QStringLiteral("\"CustNo\" = '1'"))
                     .value(QStringLiteral("Surname"))
                     .toString(),
                 QStringLiteral("Allen"));
    }

    // Delete removes the record shown, found by its row: another record with the same
    // number stays. No keeps it; Edit with nothing to edit only beeps.
    void deleteRemovesTheRecordShownOnly()
    {
        TestApp t;
        prepare(t);
        addCustomer(t, QStringLiteral("7"), QStringLiteral("First"), 0, 1);
        addCustomer(t, QStringLiteral("7"), QStringLiteral("Second"), 0, 2);
        Form11& f = openCustomers(t);
        f.MoveLast();
        QCOMPARE(f.Text1->text(), QStringLiteral("Second"));
        t.dialogs().answers.enqueue(Answer::No);
        QTest::mouseClick(f.Command5, Qt::LeftButton);
        QCOMPARE(count(t, DataFile::Customer, QStringLiteral("Customers")), 2);
        t.dialogs().answers.enqueue(Answer::Yes);
        QTest::mouseClick(f.Command5, Qt::LeftButton);
        QCOMPARE(t.rows(DataFile::Customer, QStringLiteral("Customers")).size(), 1);
        QCOMPARE(t.row(DataFile::Customer, QStringLiteral("Customers")).value(QStringLiteral("Surname")).toString(),
                 QStringLiteral("First"));
        QCOMPARE(f.Text1->text(), QStringLiteral("First"));

        TestApp empty;
        prepare(empty);
        Form11& g = openCustomers(empty);
        QTest::mouseClick(g.Command19, Qt::LeftButton);
        QCOMPARE(g.mode(), RegisterForm::Mode::Browse);
        empty.dialogs().answers.enqueue(Answer::Yes);
        QTest::mouseClick(g.Command5, Qt::LeftButton);
        QCOMPARE(count(empty, DataFile::Customer, QStringLiteral("Customers")), 0);
    }

    // Finding: the value list holds the field's non-empty values, typing selects the first
    // that begins with the text whatever its case, and a pick narrows the register to the
    // records that carry the value (an apostrophe included); Reset shows all again.
    void findNarrowsToTheRecordsOfThePickedValue()
    {
        TestApp t;
        prepare(t);
        addCustomer(t, QStringLiteral("1"), QStringLiteral("O'Brien"), 0, 1, {{QStringLiteral("City"), QStringLiteral("Cork")}});
        addCustomer(t, QStringLiteral("2"), QStringLiteral("Smith"), 0, 2, {{QStringLiteral("City"), QStringLiteral("Bray")}});
        addCustomer(t, QStringLiteral("3"), QString(), 0, 3, {{QStringLiteral("City"), QStringLiteral("Cork")}});
        addCustomer(t, QStringLiteral("4"), QStringLiteral("smith"), 0, 4, {{QStringLiteral("City"), QStringLiteral("Athy")}});
        Form11& f = openCustomers(t);
        chooseFindField(f, t.app().text(750));
        QCOMPARE(listTexts(f.List2).size(), 3);
        QTest::keyClicks(f.Text14, QStringLiteral("SM"));
        QVERIFY(f.List2->currentRow() >= 0);
        QVERIFY(f.List2->currentText().startsWith(QStringLiteral("s"), Qt::CaseInsensitive));
        QCOMPARE(cursorSurnames(f).size(), 2); // the text compare ignores case
        typeInto(f.Text14, QStringLiteral("x"));
        QVERIFY(f.List2->currentRow() < 0 || !f.List2->selectionModel()->hasSelection());

        clickValue(f, QStringLiteral("O'Brien"));
        QCOMPARE(cursorSurnames(f), QStringList{QStringLiteral("O'Brien")});

        chooseFindField(f, t.app().text(1001));
        clickValue(f, QStringLiteral("2"));
        QCOMPARE(cursorSurnames(f), QStringList{QStringLiteral("Smith")});

        // Sorting by city orders a city's records by surname.
        f.Combo2->setCurrentText(t.app().text(753));
        f.Combo2_Click();
        QCOMPARE(cursorSurnames(f),
                 (QStringList{QStringLiteral("smith"), QStringLiteral("Smith"), QString(), QStringLiteral("O'Brien")}));

        QTest::mouseClick(f.Command3, Qt::LeftButton);
        QCOMPARE(cursorSurnames(f).size(), 4);
        QVERIFY(f.Text14->text().isEmpty());
        QCOMPARE(f.List2->count(), 0);
        QCOMPARE(f.Combo2->currentText(), t.app().text(1001));
    }

    // Two captions that read alike in the shop's language (here the city and the state,
    // both "Place") still find and sort by their own fields: each entry of the find list
    // and of the sort box is known by its field, never by its words.
    void captionsReadingAlikeKeepTheirFields()
    {
        TestApp t;
        prepare(t);
        App& a = t.app();
        a.language().setText(753, QStringLiteral("Place"));
        a.language().setText(754, QStringLiteral("Place"));
        addCustomer(t, QStringLiteral("1"), QStringLiteral("Adams"), 0, 1,
                    {{QStringLiteral("City"), QStringLiteral("Cork")}, {QStringLiteral("State"), QStringLiteral("Leinster")}});
        addCustomer(t, QStringLiteral("2"), QStringLiteral("Byrne"), 0, 2,
                    {{QStringLiteral("City"), QStringLiteral("Athy")}, {QStringLiteral("State"), QStringLiteral("Munster")}});
        Form11& f = openCustomers(t);
        const QList<QListWidgetItem*> places = f.List1->findItems(QStringLiteral("Place"), Qt::MatchExactly);
        QCOMPARE(places.size(), 2);
        QList<QStringList> found;
        for (QListWidgetItem* entry : places) {
            clickEntry(f.List1, entry);
            QStringList values = listTexts(f.List2);
            values.sort();
            found << values;
        }
        std::sort(found.begin(), found.end());
        QCOMPARE(found, (QList<QStringList>{{QStringLiteral("Athy"), QStringLiteral("Cork")},
                                            {QStringLiteral("Leinster"), QStringLiteral("Munster")}}));

        const QList<int> sorts = rowsReading(f.Combo2, QStringLiteral("Place"));
        QCOMPARE(sorts.size(), 2);
        QList<QStringList> orders;
        for (int row : sorts) {
            chooseEntry(f.Combo2, row);
            orders << cursorSurnames(f);
        }
        std::sort(orders.begin(), orders.end());
        QCOMPARE(orders, (QList<QStringList>{{QStringLiteral("Adams"), QStringLiteral("Byrne")},
                                             {QStringLiteral("Byrne"), QStringLiteral("Adams")}}));
    }

    // The delete icon: with one record left nothing goes; otherwise every record but the
    // first of the register's order, or only the record shown, found by its row.
    void deleteIconKeepsTheFirstRecord()
    {
        TestApp t;
        prepare(t);
        setAdminPassword(t.app(), QStringLiteral("boss"));
        addCustomer(t, QStringLiteral("9"), QStringLiteral("Keep"), 0, 1);
        addCustomer(t, QStringLiteral("9"), QStringLiteral("Second"), 0, 2);
        addCustomer(t, QStringLiteral("5"), QStringLiteral("Third"), 0, 3);
        Form11& f = openCustomers(t);
        f.MoveNext();
        QCOMPARE(f.Text1->text(), QStringLiteral("Second"));
        f.Check4->setChecked(true);
        answerAdminPrompt(t.app(), QStringLiteral("boss"));
        QTest::mouseClick(f.Image4, Qt::LeftButton);
        QCOMPARE(cursorSurnames(f), (QStringList{QStringLiteral("Keep"), QStringLiteral("Third")}));

        f.Check4->setChecked(false);
        answerAdminPrompt(t.app(), QStringLiteral("wrong"));
        t.dialogs().clear();
        QTest::mouseClick(f.Image4, Qt::LeftButton);
        QVERIFY(t.dialogs().messageNumbers().contains(1242));
        QCOMPARE(count(t, DataFile::Customer, QStringLiteral("Customers")), 2);

        answerAdminPrompt(t.app(), QStringLiteral("boss"));
        QTest::mouseClick(f.Image4, Qt::LeftButton);
        QCOMPARE(cursorSurnames(f), QStringList{QStringLiteral("Keep")});

        answerAdminPrompt(t.app(), QStringLiteral("boss"));
        t.dialogs().clear();
        QTest::mouseClick(f.Image4, Qt::LeftButton);
        QVERIFY(t.dialogs().messageNumbers().contains(1250));
        QCOMPARE(count(t, DataFile::Customer, QStringLiteral("Customers")), 1);
    }

    // Each delete of the registers asks its own true second question, in the shop's
    // language: every customer or supplier record but the first, or only the one shown;
    // the postings of every customer, or of this one. None of them says that the
    // inventory is deleted. A No to it deletes nothing.
    void secondDeleteQuestionSaysWhatGoes_data()
    {
        QTest::addColumn<bool>("suppliers");
        QTest::addColumn<bool>("postings");
        QTest::addColumn<bool>("onlyThis");
        QTest::addColumn<int>("question");
        QTest::newRow("customers but the first") << false << false << false << 2607;
        QTest::newRow("this customer") << false << false << true << 2608;
        QTest::newRow("suppliers but the first") << true << false << false << 2609;
        QTest::newRow("this supplier") << true << false << true << 2610;
        QTest::newRow("postings of every customer") << false << true << false << 2605;
        QTest::newRow("postings of this customer") << false << true << true << 2606;
    }
    void secondDeleteQuestionSaysWhatGoes()
    {
        QFETCH(bool, suppliers);
        QFETCH(bool, postings);
        QFETCH(bool, onlyThis);
        QFETCH(int, question);
        TestApp t;
        prepare(t);
        t.chooseLanguage(QStringLiteral("German"));
        setAdminPassword(t.app(), QStringLiteral("boss"));
        for (const char* name : {"Erster", "Zweiter"}) {
            addCustomer(t, QString::number(count(t, DataFile::Customer, QStringLiteral("Customers")) + 1), QLatin1String(name));
            t.insertRow(DataFile::Customer, QStringLiteral("Suppliers"), {{QStringLiteral("Company"), QLatin1String(name)}});
            t.insertRow(DataFile::Customer, QStringLiteral("InvoiceRecord"),
                        {{QStringLiteral("CustomerNo"), QStringLiteral("1")}, {QStringLiteral("Invoice"), 5.0}});
        }
        RegisterForm* f = nullptr;
        if (suppliers) {
            f = &t.app().form<Form99>();
            t.app().show(*f);
        } else {
            f = &openCustomers(t);
        }
        QAbstractButton* icon = f->Image4;
        if (postings) {
            static_cast<Form11*>(f)->Check3->setChecked(onlyThis);
            icon = static_cast<Form11*>(f)->Image3;
        } else {
            f->Check4->setChecked(onlyThis);
        }
        const QString table = suppliers ? QStringLiteral("Suppliers") : QStringLiteral("Customers");
        t.dialogs().answers << Answer::Ok << Answer::Yes << Answer::No;
        if (suppliers || postings)
            t.dialogs().answers.dequeue(); // only the customers' delete tells of the backup first
        answerAdminPrompt(t.app(), QStringLiteral("boss"));
        t.dialogs().clear();
        QTest::mouseClick(icon, Qt::LeftButton);

        QList<int> asked = t.dialogs().messageNumbers();
        asked.removeAll(1208);
        QCOMPARE(asked, (QList<int>{1247, question, 1248}));
        const QString shown = t.dialogs().calls.at(t.dialogs().calls.size() - 2).message.text;
        QCOMPARE(shown, t.app().text(question));
        QVERIFY2(!shown.contains(QStringLiteral("Bestand")), qPrintable(shown));
        QCOMPARE(count(t, DataFile::Customer, table), 2);
        QCOMPARE(count(t, DataFile::Customer, QStringLiteral("InvoiceRecord")), 2);
    }

    // The suppliers register: its own table and number; no discount or price group; its
    // boxes take a minus sign; Orders only tells; the close box is refused.
    void supplierRegisterKeepsItsOwnTable()
    {
        TestApp t;
        prepare(t);
        Form99& f = t.app().form<Form99>();
        t.app().show(f);
        QVERIFY(!f.Text11->isVisible());
        QVERIFY(!f.Combo1->isVisible());
        QTest::mouseClick(f.Command2, Qt::LeftButton);
        QCOMPARE(f.Text31->text(), QStringLiteral("1"));
        typeInto(f.Text13, QStringLiteral("Acme"));
        typeInto(f.Text34, QStringLiteral("-20"));
        QCOMPARE(f.Text34->text(), QStringLiteral("-20"));
        QTest::mouseClick(f.Command2, Qt::LeftButton);
        const QVariantMap row = t.row(DataFile::Customer, QStringLiteral("Suppliers"));
        QCOMPARE(row.value(QStringLiteral("SupplierNo")).toString(), QStringLiteral("1"));
        QCOMPARE(row.value(QStringLiteral("Company")).toString(), QStringLiteral("Acme"));
        QCOMPARE(row.value(QStringLiteral("N9")).toDouble(), -20.0);
        QCOMPARE(count(t, DataFile::Customer, QStringLiteral("Customers")), 0);
        t.dialogs().clear();
        QTest::mouseClick(f.Command16, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1263});
        closeBox(f);
        QVERIFY(f.isVisible());
    }


    // Renumbering a customer takes the account's postings along, so the debt survives the
    // next opening; a number that another customer shares, or that another account's
    // postings carry, is refused and changes nothing.
    void renumberingKeepsTheAccount_data()
    {
        qvtest::bothDecimalSymbols();
    }
    void renumberingKeepsTheAccount()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepare(t, symbol);
        const qint64 brown = addCustomer(t, QStringLiteral("C1"), QStringLiteral("Brown"), -75, 1);
        const qint64 green = addCustomer(t, QStringLiteral("C2"), QStringLiteral("Green"), -20, 2);
        addCustomer(t, QStringLiteral("C2"), QStringLiteral("Grey"), -20, 3);
        post(t, QStringLiteral("C1"), -100, 0, -100);
        post(t, QStringLiteral("C1"), 0, 25, -75);
        post(t, QStringLiteral("C2"), -20, 0, -20);
        post(t, QStringLiteral("D5"), -60, 0, -60); // of a customer deleted long ago
        Form11* f = &openCustomers(t);
        QCOMPARE(f->Text30->text(), QStringLiteral("-75") + symbol + QStringLiteral("00"));
        QTest::mouseClick(f->Command19, Qt::LeftButton);
        typeInto(f->Text31, QStringLiteral("C100"));
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        QCOMPARE(f->mode(), RegisterForm::Mode::Browse);
        QCOMPARE(postingsOf(t, QStringLiteral("C100")), 2);
        QCOMPARE(postingsOf(t, QStringLiteral("C1")), 0);
        f = &reopen(t, *f);
        QCOMPARE(f->Text1->text(), QStringLiteral("Brown"));
        QCOMPARE(f->Text30->text(), QStringLiteral("-75") + symbol + QStringLiteral("00"));
        QCOMPARE(storedBalance(t, brown), -75.0);

        // Into a number other postings carry: refused, the edit stays open.
        QTest::mouseClick(f->Command19, Qt::LeftButton);
        typeInto(f->Text31, QStringLiteral("D5"));
        t.dialogs().clear();
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2461});
        QCOMPARE(f->mode(), RegisterForm::Mode::Editing);
        QTest::mouseClick(f->Command6, Qt::LeftButton);
        QCOMPARE(postingsOf(t, QStringLiteral("C100")), 2);
        QCOMPARE(t.row(DataFile::Customer, QStringLiteral("Customers"), QStringLiteral("rowid = ?"), {brown})
                     .value(QStringLiteral("CustNo"))
                     .toString(),
                 QStringLiteral("C100"));

        // Out of a number two customers share: whose postings they are cannot be told.
        f->MoveNext();
        QCOMPARE(f->Text1->text(), QStringLiteral("Green"));
        QTest::mouseClick(f->Command19, Qt::LeftButton);
        typeInto(f->Text31, QStringLiteral("C3"));
        t.dialogs().clear();
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2460});
        QTest::mouseClick(f->Command6, Qt::LeftButton);
        QCOMPARE(postingsOf(t, QStringLiteral("C2")), 1);
        QCOMPARE(count(t, DataFile::Customer, QStringLiteral("Customers"), QStringLiteral("\"CustNo\" = 'C2'")), 2);
        QCOMPARE(storedBalance(t, green), -20.0);
    }

    // A balance brought in with no postings behind it (an import) is kept by the opening;
    // Update Balance asks before it stores the postings' sum over it. A receipt on such an
    // account keeps the brought-in part too.
    void balanceWithoutPostingsIsKept()
    {
        TestApp t;
        prepare(t);
        setTillForReceipts(t);
        const qint64 row = addCustomer(t, QStringLiteral("7"), QStringLiteral("Imported"), -123.45, 1);
        Form11* f = &openCustomers(t);
        QCOMPARE(f->Text30->text(), QStringLiteral("-123.45"));
        QCOMPARE(storedBalance(t, row), -123.45);

        t.dialogs().answers.enqueue(Answer::No);
        t.dialogs().clear();
        QTest::mouseClick(f->Command4, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2462});
        QCOMPARE(storedBalance(t, row), -123.45);

        // 23.45 received: the account then owes 100.00, also after the next opening.
        QTest::mouseClick(f->Command16, Qt::LeftButton);
        typeInto(f->Text27, QStringLiteral("23.45"));
        QTest::mouseClick(f->Command11, Qt::LeftButton);
        QCOMPARE(storedBalance(t, row), -100.0);
        f = &reopen(t, *f);
        QCOMPARE(f->Text30->text(), QStringLiteral("-100.00"));
        QCOMPARE(storedBalance(t, row), -100.0);

        // Yes stores what the postings add up to.
        t.dialogs().answers.enqueue(Answer::Yes);
        QTest::mouseClick(f->Command4, Qt::LeftButton);
        QCOMPARE(storedBalance(t, row), 23.45);
        QCOMPARE(f->Text30->text(), QStringLiteral("23.45"));
    }

    // A deleted customer's postings stay; the number proposed for the next customer is
    // never one of theirs (nor another customer's), so a newcomer starts at 0.
    void newCustomerNeverTakesADeletedAccount()
    {
        TestApp t;
        prepare(t);
        addCustomer(t, QStringLiteral("1"), QStringLiteral("Stays"), 0, 1);
        addCustomer(t, QStringLiteral("2"), QStringLiteral("Leaves"), -30, 2);
        addCustomer(t, QStringLiteral("3"), QStringLiteral("Typed"), 0, 0); // numbered by hand
        post(t, QStringLiteral("2"), -30, 0, -30);
        Form11* f = &openCustomers(t);
        f->MoveNext();
        QCOMPARE(f->Text1->text(), QStringLiteral("Leaves"));
        t.dialogs().answers.enqueue(Answer::Yes);
        QTest::mouseClick(f->Command5, Qt::LeftButton);
        QCOMPARE(postingsOf(t, QStringLiteral("2")), 1);

        QTest::mouseClick(f->Command2, Qt::LeftButton);
        QCOMPARE(f->Text31->text(), QStringLiteral("4"));
        QCOMPARE(f->Text6->text(), QStringLiteral("4"));
        typeInto(f->Text1, QStringLiteral("Newcomer"));
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        f = &reopen(t, *f);
        f->MoveLast();
        QCOMPARE(f->Text1->text(), QStringLiteral("Newcomer"));
        QCOMPARE(f->Text30->text(), QStringLiteral("0.00"));
        QCOMPARE(t.row(DataFile::Customer, QStringLiteral("Customers"), QStringLiteral("\"Surname\" = 'Newcomer'"))
                     .value(QStringLiteral("Balance"))
                     .toDouble(),
                 0.0);
    }

    // The trash for one customer zeroes the balance of the record shown only: another
    // customer with the same number keeps its own.
    void trashForOneCustomerZeroesThatRecordOnly()
    {
        TestApp t;
        prepare(t);
        setAdminPassword(t.app(), QStringLiteral("boss"));
        const qint64 first = addCustomer(t, QStringLiteral("9"), QStringLiteral("First"), -40, 1);
        const qint64 second = addCustomer(t, QStringLiteral("9"), QStringLiteral("Second"), -15, 2);
        post(t, QStringLiteral("9"), -40, 0, -40);
        Form11& f = openCustomers(t);
        QCOMPARE(f.Text1->text(), QStringLiteral("First"));
        QTest::mouseClick(f.Command16, Qt::LeftButton);
        f.Check3->setChecked(true);
        answerAdminPrompt(t.app(), QStringLiteral("boss"));
        QTest::mouseClick(f.Image3, Qt::LeftButton);
        QCOMPARE(postingsOf(t, QStringLiteral("9")), 0);
        QCOMPARE(storedBalance(t, first), 0.0);
        QCOMPARE(storedBalance(t, second), -15.0);
    }

    // The find list shows its values in the order a sorted list keeps them (the locale's),
    // and the search box picks the first value in that order that starts with the text
    // typed, without regard to case.
    void findListKeepsTheSortedOrderAndSearchFindsTheFirstMatch()
    {
        TestApp t;
        prepare(t);
        const QStringList names{QStringLiteral("smith"), QStringLiteral("Smith"),   QStringLiteral("\u00c9mile"),
                                QStringLiteral("emile"), QStringLiteral("O'Brien"), QStringLiteral("obrien"),
                                QStringLiteral(" Lead"), QStringLiteral("10 Downing"), QStringLiteral("9 Elms"),
                                QStringLiteral("zebra"), QStringLiteral("Zorro"),   QStringLiteral("\u00c1pple"),
                                QStringLiteral("apple"), QStringLiteral("Apple"),   QStringLiteral("Smith")};
        for (int i = 0; i < names.size(); ++i)
            addCustomer(t, QString::number(i + 1), names.at(i), 0, i + 1);
        Form11& f = openCustomers(t);
        chooseFindField(f, t.app().text(750));
        QListWidget reference;
        reference.setSortingEnabled(true);
        reference.addItems(names);
        const QStringList shown = listTexts(f.List2);
        QCOMPARE(shown, listTexts(&reference));

        for (const char* typed : {"s", "SM", "e", "em", "o'", "OB", "z", "zo", "a", "AP", "1", "9", " l", "x", "smithy"}) {
            const QString text = QString::fromUtf8(typed);
            typeInto(f.Text14, text);
            int expected = -1;
            for (int i = 0; i < shown.size() && expected < 0; ++i)
                if (shown.at(i).startsWith(text, Qt::CaseInsensitive))
                    expected = i;
            QVERIFY2(f.List2->currentRow() == expected,
                     qPrintable(QStringLiteral("%1: row %2, expected %3").arg(text).arg(f.List2->currentRow()).arg(expected)));
        }
    }

    // Finding by price group lists the groups of the records and narrows to a picked one.
    void findByPriceGroup()
    {
        TestApp t;
        prepare(t);
        const QString a = t.app().text(869), b = t.app().text(870);
        addCustomer(t, QStringLiteral("1"), QStringLiteral("Alpha"), 0, 1, {{QStringLiteral("PriceGroup"), a}});
        addCustomer(t, QStringLiteral("2"), QStringLiteral("Beta"), 0, 2, {{QStringLiteral("PriceGroup"), b}});
        addCustomer(t, QStringLiteral("3"), QStringLiteral("Gamma"), 0, 3, {{QStringLiteral("PriceGroup"), b}});
        Form11& f = openCustomers(t);
        chooseFindField(f, t.app().text(1090));
        QCOMPARE(listTexts(f.List2), (QStringList{a, b, b}));
        QTest::keyClicks(f.Text14, b.left(7));
        QCOMPARE(cursorSurnames(f), (QStringList{QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    }


    // The receipts panel has the place of the find, navigation and report frames to itself:
    // none of them shows under it, and they are back when it closes. Its date shows whole,
    // and the register leaves room on the screen for a title bar and a task bar.
    void receiptsPanelHasAPlaceOfItsOwn()
    {
        TestApp t;
        prepare(t);
        addCustomer(t, QStringLiteral("1"), QStringLiteral("Brown"), 0, 1);
        Form11& f = openCustomers(t);
        const QRect screen = QApplication::primaryScreen()->geometry();
        QVERIFY2(f.height() <= screen.height() * 92 / 100, qPrintable(QString::number(f.height())));
        QTest::mouseClick(f.Command16, Qt::LeftButton);
        QVERIFY(f.Frame6->isVisible());
        for (QWidget* w : std::initializer_list<QWidget*>{f.Frame1, f.Frame2, f.Frame3, f.Frame4, f.Frame5, f.Frame7})
            QVERIFY2(!w->isVisible() || !w->geometry().intersects(f.Frame6->geometry()), qPrintable(w->objectName()));
        QVERIFY(f.Text25->fontMetrics().horizontalAdvance(f.Text25->text()) < f.Text25->contentsRect().width() - 8);
        QTest::mouseClick(f.Command12, Qt::LeftButton);
        QVERIFY(!f.Frame6->isVisible());
        for (QWidget* w : std::initializer_list<QWidget*>{f.Frame2, f.Frame3, f.Frame7})
            QVERIFY(w->isVisible() && w->isEnabled());
    }

    // The discount and credit boxes of the customer register take digits and the decimal
    // symbol only.
    void amountBoxesRefuseLetters()
    {
        TestApp t;
        prepare(t);
        Form11& f = openCustomers(t);
        QTest::mouseClick(f.Command2, Qt::LeftButton);
        typeInto(f.Text34, QStringLiteral("1a2-"));
        QCOMPARE(f.Text34->text(), QStringLiteral("12"));
        QTest::mouseClick(f.Command6, Qt::LeftButton);
    }
};

QV_TEST(RegisterWindowTest)
#include "RegisterWindowTest.moc"
