#pragma once

// A shop's day at one till, driven through the real windows as an operator drives them:
// the start-up window, Local, the log-in and the float, then sale after sale on the
// touch screen, the Stock Selector and the schedule, paid on Transaction Details and
// continued with Enter on Transaction Complete and the transaction manager's OK. The
// receipts are drawn on recording canvases. What each sale was is kept, so that what
// was stored, printed, reported and put into the till can be checked against it.
//
// The till works on an App and its scripted dialogs, so that a test folder's App and an
// App started by a child process on the same folder are driven alike.

#include "checkout/Form17.h"
#include "checkout/Form18.h"
#include "checkout/Form58.h"
#include "checkout/TransComplete.h"
#include "shell/Form14.h"
#include "shell/Form3.h"
#include "shell/Form7.h"
#include "core/IPBox.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "platform/PrintCanvas.h"
#include "platform/ScriptedDialogs.h"
#include "printing/TransactionPrinting.h"
#include "registers/Form11.h"
#include "reports/Form16.h"
#include "reports/ReportExport.h"
#include "settings/Form5.h"
#include "settings/PreferencePage.h"
#include "settings/PageFixture.h"
#include "settings/Prefs2.h"
#include "printing/ReportLayouts.h"
#include "sale/items/Form55.h"
#include "sale/items/Form56.h"
#include "sale/schedule/ScheduleSaleMode.h"
#include "sale/selector/Form4.h"
#include "sale/touch/ColourTouchScreen.h"
#include "support/ServerStore.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace day {

// One line as the operator sold it.
struct Sold
{
    QString item;
    double quantity = 1;
};

// One sale as the operator made it.
struct Sale
{
    enum class End { Stored, JobCosting, Cancelled, Reprint };
    QString what;       // how it was made, for the messages of the checks
    QList<Sold> lines;
    End end = End::Stored;
    qint32 number = 0;      // the number Transaction Complete named
    qint32 firstNumber = 0; // the number its first line took
    int begun = 0;          // when its first line went in, counted per till
    QString customer;       // a charge's account
    double normalDiscount = 0; // the customer's standard discount, in percent
    bool quickSell = false;
};

// Money as the installation writes it: "12.50" becomes "12,50" under ",".
inline QString written(double amount, const QString& symbol)
{
    return QString::number(amount, 'f', 2).replace(QLatin1Char('.'), symbol);
}

inline bool same(double a, double b)
{
    return std::abs(a - b) < 0.005;
}

// What holds the keyboard once the event loop has run, as the next key finds it.
inline QWidget* keyboard()
{
    QCoreApplication::processEvents();
    return QApplication::focusWidget();
}

inline void typeOver(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

using pagetest::answerAdminPrompt;

// Each item's stock count as the inventory holds it.
inline std::map<QString, double> stockCounts(qv::App& a)
{
    std::map<QString, double> out;
    QSqlQuery q = qvtest::storeOf(a, qv::DataFile::Stock).exec(QStringLiteral("SELECT \"Item\", \"StockCount\" FROM \"Inventory\""));
    while (q.next())
        out[q.value(0).toString()] = q.value(1).toDouble();
    return out;
}

// One till: the program's windows on one App. Each step returns false with `error` set
// when the road did not go where an operator would see it go.
class Till
{
public:
    Till(qv::App& app, qv::ScriptedDialogs& dialogs, QString symbol)
        : a(app)
        , d(dialogs)
        , symbol(std::move(symbol))
    {}

    qv::App& a;
    qv::ScriptedDialogs& d;
    QString symbol;
    QString error;
    QList<Sale> sales;
    // Reset Serial No: the number typed, and the count of sales made before it.
    qint32 resetTo = 0;
    int resetAtSale = -1;
    // What the operator saw go differently from what the shop expects, while the day
    // still went on (a sale the road let the operator finish another way).
    QStringList roadFaults;
    // The start-up window's choice: Remote (the shared data where the Networking settings
    // put it) instead of Local. A shop whose tills share the server's tables starts Remote.
    bool remote = qvtest::onServerStore();

    qv::Database& db(qv::DataFile f) { return qvtest::storeOf(a, f); }
    qv::RuntimeState& s() { return a.state(); }

    bool fail(const QString& why)
    {
        error = why;
        return false;
    }

    qv::ColourTouchScreen* touch()
    {
        return qobject_cast<qv::ColourTouchScreen*>(s().ActiveTouchScreen.data());
    }
    template<class W>
    W* shown()
    {
        W* w = a.loadedForm<W>();
        return w && w->isVisible() ? w : nullptr;
    }

    // ---- The start of the day ----------------------------------------------------------

    // Start-up window, Local (or Remote), the manager's OK (free access logs in), then the
    // float typed on the till window that comes up before the first sale.
    bool startDay(double openingFloat)
    {
        qv::Form3& startUp = qvtest::showStartUp(a);
        startUp.Command1_Click();
        QTest::mouseClick(remote ? startUp.Command5 : startUp.Command4, Qt::LeftButton);
        if (!touch())
            return fail(QStringLiteral("the start did not open the colour touch screen"));
        if (!managerOk())
            return false;
        qv::Form18* tillWindow = shown<qv::Form18>();
        if (!tillWindow)
            return fail(QStringLiteral("the till window did not come up for the float"));
        QTest::mouseClick(tillWindow->Command4, Qt::LeftButton);
        if (keyboard() != tillWindow->StartBalance)
            return fail(QStringLiteral("Modify did not give the float box the keyboard"));
        typeOver(tillWindow->StartBalance, written(openingFloat, symbol));
        QTest::mouseClick(tillWindow->Command2, Qt::LeftButton);
        if (tillWindow->isVisible())
            return fail(QStringLiteral("the till window stayed after its OK"));
        return atTouchScreen();
    }

    // ---- Where the keyboard is ------------------------------------------------------------

    bool atTouchScreen()
    {
        QWidget* k = keyboard();
        if (touch() && k == touch()->Text18 && touch()->isEnabled())
            return true;
        return fail(QStringLiteral("the touch screen's entry box does not hold the keyboard (%1 does)")
                        .arg(k ? k->objectName() + QLatin1Char('/') + k->window()->objectName() : QStringLiteral("nothing")));
    }

    // Back to the touch screen from the schedule or the Stock Selector by their keys.
    bool toTouchScreen()
    {
        for (int step = 0; step < 3; ++step) {
            QWidget* k = keyboard();
            if (touch() && k == touch()->Text18)
                return true;
            if (qv::Form56* schedule = shown<qv::Form56>(); schedule && k == schedule->ScheduleScanBox)
                QTest::keyClick(k, Qt::Key_F11);
            else if (qv::Form4* selector = shown<qv::Form4>(); selector && k && k->window() == selector)
                QTest::keyClick(k, Qt::Key_F10);
            else
                break;
        }
        return atTouchScreen();
    }

    // ---- Lines ------------------------------------------------------------------------------

    // The Price Computer up for `item`: the quantity typed over and the line accepted.
    bool acceptLine(const QString& item, double quantity)
    {
        qv::Form55* pc = shown<qv::Form55>();
        if (!pc)
            return fail(QStringLiteral("no Price Computer for ") + item);
        if (pc->LineItem->text() != item)
            return fail(QStringLiteral("the Price Computer shows %1 for %2").arg(pc->LineItem->text(), item));
        if (quantity == 1) {
            QTest::keyClick(keyboard(), Qt::Key_Return);
        } else {
            typeOver(pc->LineQuantity, QString::number(quantity));
            QTest::keyClick(pc->LineQuantity, Qt::Key_Return);
        }
        if (shown<qv::Form55>())
            return fail(QStringLiteral("the Price Computer stayed up for ") + item);
        return true;
    }

    // The line accepted and kept as sold in `sale`.
    bool acceptLine(Sale& sale, const QString& item, double quantity)
    {
        if (!acceptLine(item, quantity))
            return false;
        sale.lines << Sold{item, quantity};
        if (sale.lines.size() == 1) {
            sale.firstNumber = openNumber();
            sale.begun = ++salesBegun;
        }
        return true;
    }

    int salesBegun = 0;

    // The number the open sale's lines carry on this station, read where its settings keep
    // the open-sale lines (its own folder, the Remote folder or the shop's server).
    qint32 openNumber()
    {
        return qv::databaseFor(a, QStringLiteral("Temporary"))
            .scalar(QStringLiteral("SELECT \"RefNumber\" FROM \"Temporary\" WHERE \"STN\" = ? ORDER BY rowid LIMIT 1"),
                    {s().CurrentStn})
            .toInt();
    }

    // A group button and an item button on the touch screen.
    bool sellByButton(Sale& sale, const QString& group, const QString& item, double quantity = 1)
    {
        qv::ColourTouchScreen* screen = touch();
        if (!toTouchScreen())
            return false;
        const auto press = [](QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); };
        bool pressed = false;
        for (int k = 0; k < screen->groupButtonCount(); ++k)
            if (screen->groupButton(k) && screen->groupButton(k)->caption() == group) {
                press(screen->groupButton(k));
                pressed = true;
                break;
            }
        if (!pressed)
            return fail(QStringLiteral("no group button ") + group);
        pressed = false;
        for (int slot = 0; slot < screen->itemButtonCount(); ++slot)
            if (screen->itemCaption(slot) == item) {
                press(screen->itemButton(slot));
                pressed = true;
                break;
            }
        if (!pressed)
            return fail(QStringLiteral("no item button ") + item);
        return acceptLine(sale, item, quantity);
    }

    // A barcode typed at whatever holds the keyboard, as a scanner types it, then Enter.
    bool sellByScan(Sale& sale, const QString& code, const QString& item, double quantity = 1)
    {
        QWidget* k = keyboard();
        if (!k)
            return fail(QStringLiteral("nothing holds the keyboard for a scan"));
        QTest::keyClicks(k, code);
        QTest::keyClick(k, Qt::Key_Return);
        return acceptLine(sale, item, quantity);
    }

    // F10 to the Stock Selector, the item found by typing its beginning into the search
    // box, Enter; the selector stays the sale screen.
    bool sellOnSelector(Sale& sale, const QString& beginning, const QString& item, double quantity = 1)
    {
        qv::Form4* selector = shown<qv::Form4>();
        if (!selector) {
            if (!toTouchScreen())
                return false;
            QTest::keyClick(keyboard(), Qt::Key_F10);
            selector = shown<qv::Form4>();
            if (!selector)
                return fail(QStringLiteral("F10 did not bring up the Stock Selector"));
        }
        typeOver(selector->Text14, beginning);
        if (selector->Label16->text() != item)
            return fail(QStringLiteral("the Stock Selector found %1 for %2").arg(selector->Label16->text(), beginning));
        QTest::keyClick(selector->Text14, Qt::Key_Return);
        return acceptLine(sale, item, quantity);
    }

    // F11 from the touch screen to the schedule, then a scan into its box.
    bool sellOnSchedule(Sale& sale, const QString& code, const QString& item, double quantity = 1)
    {
        qv::Form56* schedule = shown<qv::Form56>();
        if (!schedule || keyboard() != schedule->ScheduleScanBox) {
            if (!toTouchScreen())
                return false;
            QTest::keyClick(keyboard(), Qt::Key_F11);
            schedule = shown<qv::Form56>();
            if (!schedule || keyboard() != schedule->ScheduleScanBox)
                return fail(QStringLiteral("F11 did not give the schedule's scan box the keyboard"));
        }
        return sellByScan(sale, code, item, quantity);
    }

    // ---- Transaction Details ---------------------------------------------------------------

    // Done [F12] at whatever holds the keyboard.
    qv::Form17* done()
    {
        QTest::keyClick(keyboard(), Qt::Key_F12);
        return shown<qv::Form17>();
    }

    // The amount due shown, as a number.
    double due(qv::Form17& details) const
    {
        QString t = details.AmountDue->text();
        return t.replace(symbol, QStringLiteral(".")).toDouble();
    }

    struct Payment
    {
        double cash = 0;  // < 0: a note above the amount due
        double card = 0;  // < 0: the rest of the amount due after the cash
        bool cardPanel = false; // the card checked on the CreditCard panel
        QString customer; // charged to this account (F12 and the register)
    };

    // The tenders typed, then OK: Transaction Complete is up.
    bool pay(Sale& sale, qv::Form17& details, const Payment& p)
    {
        if (!p.customer.isEmpty() && !chargeTo(sale, details, p.customer))
            return false;
        double cash = p.cash;
        const double amount = due(details);
        if (cash < 0) {
            for (double note : {5.0, 10.0, 20.0, 50.0, 100.0})
                if (note >= amount) {
                    cash = note;
                    break;
                }
        }
        double card = p.card < 0 ? std::round((amount - cash) * 100) / 100 : p.card;
        if (cash != 0)
            typeOver(details.CashTendered, written(cash, symbol));
        if (card != 0) {
            typeOver(details.CardTendered, written(card, symbol));
            if (p.cardPanel) {
                QTest::mouseClick(details.Command11, Qt::LeftButton);
                if (!details.CardTypeList->isVisible() || details.CardTypeList->count() == 0)
                    return fail(QStringLiteral("CreditCard showed no card list"));
                QListWidget* cards = details.CardTypeList;
                QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->visualItemRect(cards->item(0)).center());
                if (!details.ValidateCardPanel->isVisible())
                    return fail(QStringLiteral("a click on a card type did not show the card number panel"));
                QTest::keyClicks(details.CardNumber, QStringLiteral("4111111111111111"));
                QTest::keyClick(details.CardNumber, Qt::Key_Return);
                if (details.ValidateCardPanel->isVisible())
                    return fail(QStringLiteral("the card panel stayed up after a valid number"));
            }
        }
        return completeDetails(sale, details);
    }

    bool completeDetails(Sale& sale, qv::Form17& details)
    {
        QTest::mouseClick(details.Command3, Qt::LeftButton);
        return transactionComplete(sale);
    }

    // The last message shown, with its number, for a step that did not come about.
    QString lastMessage() const
    {
        for (auto c = d.calls.crbegin(); c != d.calls.crend(); ++c)
            if (c->kind == qv::ScriptedDialogs::Call::Show)
                return QStringLiteral("last message %1: %2").arg(c->message.number).arg(c->message.text);
        return QStringLiteral("no message");
    }

    // Transaction Complete up: its number kept, then Enter on it and the manager's OK.
    bool transactionComplete(Sale& sale)
    {
        qv::TransComplete* complete = shown<qv::TransComplete>();
        if (!complete)
            return fail(QStringLiteral("%1: Transaction Complete did not come up (%2)").arg(sale.what, lastMessage()));
        const QStringList words = complete->windowTitle().split(QLatin1Char(' '));
        for (const QString& w : words) {
            bool whole = false;
            const int n = w.toInt(&whole);
            if (whole)
                sale.number = n;
        }
        sales << sale;
        QTest::keyClick(keyboard(), Qt::Key_Return);
        if (shown<qv::TransComplete>())
            return fail(QStringLiteral("Enter did not close Transaction Complete"));
        return managerOk();
    }

    // What the operator does on the transaction manager before its next OK (Job Costing,
    // Sales, New); used once.
    std::function<void(qv::Form7&)> atNextManager;

    // The transaction manager's OK, as the operator gives it between two sales.
    bool managerOk()
    {
        qv::Form7* m = shown<qv::Form7>();
        if (!m)
            return fail(QStringLiteral("the transaction manager did not come up"));
        m->noticePauses = false;
        if (const auto before = std::exchange(atNextManager, {}))
            before(*m);
        const qsizetype callsBefore = d.calls.size();
        QTest::mouseClick(m->Command1, Qt::LeftButton);
        // Another till may take the new slot's number between New and OK: the manager then
        // begins the sale under the next free one, says so (1206) and waits for OK again,
        // as the operator gives it.
        if (shown<qv::Form7>() && toldSince(callsBefore, 1206))
            QTest::mouseClick(m->Command1, Qt::LeftButton);
        if (shown<qv::Form7>())
            return fail(QStringLiteral("the manager's OK left the manager up (%1)").arg(lastMessage()));
        return true;
    }

    // Whether message `number` was shown among the calls after the first `from`.
    bool toldSince(qsizetype from, int number) const
    {
        for (qsizetype i = from; i < d.calls.size(); ++i)
            if (d.calls.at(i).kind == qv::ScriptedDialogs::Call::Show && d.calls.at(i).message.number == number)
                return true;
        return false;
    }

    // The register's navigation buttons walked from the first record to `surname`.
    bool findCustomer(qv::Form11& reg, const QString& surname)
    {
        QTest::mouseClick(reg.DataFirst, Qt::LeftButton);
        for (int i = 0; i < 50 && reg.Text1->text() != surname; ++i)
            QTest::mouseClick(reg.DataNext, Qt::LeftButton);
        return reg.Text1->text() == surname || fail(QStringLiteral("the register has no ") + surname);
    }

    // Done, then the payment on Transaction Details.
    bool doneAndPay(Sale& sale, const Payment& payment)
    {
        qv::Form17* details = done();
        if (!details)
            return fail(sale.what + QStringLiteral(": Done did not bring up Transaction Details"));
        return pay(sale, *details, payment);
    }

    // F12 on Transaction Details: the sale becomes a charge and the register comes up;
    // the customer is found by its surname and OK hands it over. A standard discount the
    // register offers on the discount calculator is taken with its OK.
    bool chargeTo(Sale& sale, qv::Form17& details, const QString& surname)
    {
        QTest::keyClick(keyboard(), Qt::Key_F12);
        qv::Form11* reg = shown<qv::Form11>();
        if (!reg)
            return fail(QStringLiteral("F12 did not bring up the customer register"));
        if (!findCustomer(*reg, surname))
            return false;
        // The account as the register shows it when the operator chooses it.
        sale.customer = reg->Text31->text();
        QTest::mouseClick(reg->Command1, Qt::LeftButton);
        if (qv::Form58* calculator = shown<qv::Form58>())
            QTest::mouseClick(calculator->Command1, Qt::LeftButton);
        if (!details.isVisible() || !details.isEnabled())
            return fail(QStringLiteral("Transaction Details did not come back after the register"));
        return true;
    }

    // ---- Between sales: the Main Menu -----------------------------------------------------

    qv::Form14* mainMenu()
    {
        if (!toTouchScreen())
            return nullptr;
        QTest::mouseClick(touch()->Image6, Qt::LeftButton);
        qv::Form14* menu = shown<qv::Form14>();
        if (!menu)
            fail(QStringLiteral("the Main Menu did not come up"));
        return menu;
    }

    bool closeMenu(qv::Form14& menu)
    {
        QTest::mouseClick(menu.Command1, Qt::LeftButton);
        return atTouchScreen();
    }

    // Reset Serial No on the Main Menu: the next sale is numbered `next`.
    bool resetSerialNumber(qint32 next, const QString& adminPassword)
    {
        qv::Form14* menu = mainMenu();
        if (!menu)
            return false;
        d.inputs.enqueue(QString::number(next));
        answerAdminPrompt(a, adminPassword);
        QTest::mouseClick(menu->Image3, Qt::LeftButton);
        d.inputs.clear();
        menu = shown<qv::Form14>();
        if (!menu)
            return fail(QStringLiteral("the Main Menu went after Reset Serial No"));
        return closeMenu(*menu);
    }

    // Regenerate Transaction on the Main Menu for `number`, and the reprint's OK.
    bool reprint(qint32 number)
    {
        qv::Form14* menu = mainMenu();
        if (!menu)
            return false;
        QTest::mouseClick(menu->Command4, Qt::LeftButton);
        int row = -1;
        int listed = 0;
        for (int i = 0; i < menu->List1->count(); ++i)
            if (menu->List1->item(i)->text().trimmed() == QString::number(number)) {
                row = i;
                ++listed;
            }
        if (listed != 1)
            roadFaults << QStringLiteral("Regenerate lists number %1 %2 times").arg(number).arg(listed);
        if (row < 0)
            return fail(QStringLiteral("Regenerate does not list %1").arg(number));
        menu->List1->setCurrentRow(row);
        QTest::mouseClick(menu->Command22, Qt::LeftButton);
        qv::Form17* details = shown<qv::Form17>();
        if (!details)
            return fail(QStringLiteral("the reprint did not bring up Transaction Details (%1)").arg(lastMessage()));
        Sale sale;
        sale.what = QStringLiteral("reprint of %1").arg(number);
        sale.end = Sale::End::Reprint;
        sale.firstNumber = number;
        if (!completeDetails(sale, *details) || !toTouchScreen())
            return false;
        // The reprint gives the touch screen back in the manual entry the day is sold in.
        if (touch()->Command84->text() == a.text(27))
            roadFaults << QStringLiteral("the reprint of %1 left the touch screen in automatic entry").arg(number);
        return toTouchScreen();
    }

    // The customer register from the Main Menu: money taken on the account of `surname`.
    bool accountPayment(const QString& surname, double amount)
    {
        qv::Form14* menu = mainMenu();
        if (!menu)
            return false;
        QTest::mouseClick(menu->Image4, Qt::LeftButton);
        qv::Form11* reg = shown<qv::Form11>();
        if (!reg)
            return fail(QStringLiteral("the customer register did not come up from the Main Menu"));
        if (!findCustomer(*reg, surname))
            return false;
        QTest::mouseClick(reg->Command16, Qt::LeftButton);
        if (!reg->Frame6->isVisible())
            return fail(QStringLiteral("Receipting did not show the receipts panel"));
        typeOver(reg->Text27, written(amount, symbol));
        typeOver(reg->Text26, QStringLiteral("on account"));
        QTest::mouseClick(reg->Command11, Qt::LeftButton);
        if (reg->Frame6->isVisible())
            return fail(QStringLiteral("the receipts panel stayed after its OK"));
        payments << std::make_pair(surname, amount);
        QTest::mouseClick(reg->Command7, Qt::LeftButton);
        if (qv::Form14* back = shown<qv::Form14>())
            return closeMenu(*back);
        return toTouchScreen();
    }
    QList<std::pair<QString, double>> payments;

    // The till window from the Main Menu: the figures its balance view and, after
    // Details, its takings view show; then its OK and the manager's OK.
    std::map<QString, QString> tillWindow()
    {
        std::map<QString, QString> shownFigures;
        qv::Form14* menu = mainMenu();
        if (!menu)
            return shownFigures;
        QTest::mouseClick(menu->Image2, Qt::LeftButton);
        qv::Form18* till = shown<qv::Form18>();
        if (!till) {
            fail(QStringLiteral("the till window did not come up from the Main Menu"));
            return shownFigures;
        }
        shownFigures[QStringLiteral("float")] = till->StartBalance->text();
        shownFigures[QStringLiteral("additions")] = till->Text1->text();
        shownFigures[QStringLiteral("turnover")] = till->Turnover->text();
        shownFigures[QStringLiteral("balance")] = till->TillBalance->text();
        QTest::mouseClick(till->Command3, Qt::LeftButton);
        shownFigures[QStringLiteral("cash")] = till->Text3->text();
        shownFigures[QStringLiteral("cheque")] = till->Text4->text();
        shownFigures[QStringLiteral("card")] = till->Text6->text();
        shownFigures[QStringLiteral("EFTPOS")] = till->Text5->text();
        shownFigures[QStringLiteral("other")] = till->Text7->text();
        shownFigures[QStringLiteral("invoice")] = till->Text8->text();
        shownFigures[QStringLiteral("tax")] = till->Text10->text();
        QTest::mouseClick(till->Command3, Qt::LeftButton);
        QTest::mouseClick(till->Command2, Qt::LeftButton);
        if (shown<qv::Form7>() && !managerOk())
            return {};
        if (!toTouchScreen())
            return {};
        return shownFigures;
    }

    // QuickSell ticked or unticked on the POS Settings page, reached from the Main Menu's
    // preferences (the administrator's password asked), and the page's OK.
    bool setQuickSell(bool on, const QString& adminPassword)
    {
        qv::Form14* menu = mainMenu();
        if (!menu)
            return false;
        answerAdminPrompt(a, adminPassword);
        QTest::mouseClick(menu->Image14, Qt::LeftButton);
        qv::Form5* general = shown<qv::Form5>();
        if (!general)
            return fail(QStringLiteral("the preferences did not open from the Main Menu"));
        QTest::mouseClick(general->pageButton(qv::PreferencePage::Page::Prefs2), Qt::LeftButton);
        qv::Prefs2* page = shown<qv::Prefs2>();
        if (!page)
            return fail(QStringLiteral("the POS Settings page did not open"));
        for (int tab = 0; tab < page->TabStrip1->count() && !page->Check8->isVisible(); ++tab)
            page->TabStrip1->setCurrentIndex(tab);
        if (page->Check8->isChecked() != on)
            QTest::mouseClick(page->Check8, Qt::LeftButton, {}, QPoint(5, page->Check8->height() / 2));
        if (page->Check8->isChecked() != on)
            return fail(QStringLiteral("QuickSell could not be ticked"));
        QTest::mouseClick(page->OkButton, Qt::LeftButton);
        if (shown<qv::Prefs2>())
            return fail(QStringLiteral("the POS Settings page stayed after its OK"));
        if (shown<qv::Form7>() && !managerOk())
            return false;
        if (qv::Form14* back = shown<qv::Form14>())
            return closeMenu(*back);
        // The next scan goes straight into the entry box.
        if (touch() && keyboard() != touch()->Text18)
            roadFaults << QStringLiteral("after the POS Settings page's OK the keyboard is not in the entry box");
        if (!toTouchScreen())
            return fail(QStringLiteral("after the POS Settings page's OK: ") + error);
        return true;
    }

    // A sale with QuickSell on: Done completes it at once, paid in cash. Where Transaction
    // Details comes up instead, the operator pays there and the day goes on.
    QStringList quickSellFaults;
    bool quickSale(Sale& sale)
    {
        sale.quickSell = true;
        QTest::keyClick(keyboard(), Qt::Key_F12);
        // Transaction Details completes the sale once it is up, after the events of its entry.
        if (QTest::qWaitFor([this] { return shown<qv::TransComplete>() != nullptr; }, 1000))
            return transactionComplete(sale);
        qv::Form17* details = shown<qv::Form17>();
        if (!details)
            return fail(sale.what + QStringLiteral(": Done brought up neither Transaction Complete nor Transaction Details"));
        quickSellFaults << sale.what + QStringLiteral(": with QuickSell on, Done brought up Transaction Details");
        Payment cash;
        cash.cash = -1;
        return pay(sale, *details, cash);
    }
};

// ---- Reading back -------------------------------------------------------------------------

// A receipt as recorded: its number, its item lines and its totals.
struct Receipt
{
    qint32 number = -1;
    QList<std::pair<QString, QString>> lines; // item, quantity text
    QString total;
    QString received;
    QString change; // the amount on the line captioned as Transaction Details captions the change
    QStringList texts;
};

inline QList<Receipt> receipts(qv::App& a, const QStringList& itemNames)
{
    QList<Receipt> out;
    const QString refWord = a.text(1001) + QLatin1Char(' ');
    for (const qv::RecordedCopy& copy : qv::printingSession(a).recorded) {
        Receipt r;
        const qv::CanvasItemList& items = copy.items;
        const auto textsOnLineAfter = [&](size_t i) {
            QStringList after;
            for (size_t j = i + 1; j < items.size() && items[j].pos.y() == items[i].pos.y() && items[j].page == items[i].page; ++j)
                if (items[j].kind == qv::CanvasItem::Kind::Text)
                    after << items[j].text;
            return after;
        };
        for (size_t i = 0; i < items.size(); ++i) {
            const qv::CanvasItem& it = items[i];
            if (it.kind != qv::CanvasItem::Kind::Text)
                continue;
            r.texts << it.text;
            if (r.number < 0 && it.text.startsWith(refWord))
                r.number = it.text.mid(refWord.size()).trimmed().toInt();
            const QString name = it.text.trimmed();
            for (const QString& item : itemNames)
                if (name == item || name.endsWith(QLatin1Char(' ') + item)) {
                    const QStringList after = textsOnLineAfter(i);
                    r.lines << std::make_pair(item, after.value(0));
                    break;
                }
            if (it.text == a.text(1020) && r.total.isEmpty())
                r.total = textsOnLineAfter(i).value(0);
            if (it.text == a.text(770) && r.received.isEmpty())
                r.received = textsOnLineAfter(i).value(0);
            if (it.text == a.text(2192) && r.change.isEmpty())
                r.change = textsOnLineAfter(i).value(0);
        }
        out << r;
    }
    return out;
}

inline QList<QVariantMap> rowsOf(qv::Database& db, const QString& sql, const QVariantList& params = {})
{
    return qvtest::rowsOf(db, sql, params);
}

} // namespace day

namespace day {

// What the checks of a day found, by what the shop would look at.
struct Findings
{
    QStringList numbers;  // each sale its own number, in order
    QStringList lines;    // the stored lines of each number and its summary
    QStringList receipts; // each receipt its own lines and the stored totals
    QStringList till;     // the till's figures and the sums by tender
    QStringList accounts; // each balance and its postings
    QStringList discount; // the customer's standard discount given
    QStringList stock;    // each item's count and the lines sold
};

inline QString listed(QList<std::pair<QString, QString>> lines)
{
    std::sort(lines.begin(), lines.end());
    QStringList out;
    for (const auto& [item, quantity] : lines)
        out << quantity + QStringLiteral(" x ") + item;
    return out.join(QStringLiteral(", "));
}

inline QString listed(const QList<Sold>& sold)
{
    QList<std::pair<QString, QString>> lines;
    for (const Sold& s : sold)
        lines << std::make_pair(s.item, QString::number(s.quantity));
    return listed(lines);
}

// The till's figures (`till`, its row of figures) and what its window showed (`tillShown`:
// none read is a finding; null when the window is not looked at) against the sales stored
// under it (`summaries`) and the money taken on accounts there (`payments`).
inline QStringList tillFindings(qv::App& a, const QList<QVariantMap>& summaries,
                                const QList<std::pair<QString, double>>& payments, const QVariantMap& till,
                                const std::map<QString, QString>* tillShown, const QString& symbol)
{
    QStringList out;
    const QString charge = a.text(1031);
    const QString refund = a.text(1032);
    const auto num = [](const QVariantMap& row, const char* field) { return row.value(QLatin1String(field)).toDouble(); };
    double n[7] = {0, 0, 0, 0, 0, 0, 0};
    double turnover = 0;
    for (const QVariantMap& row : summaries) {
        const QString type = row.value(QStringLiteral("Type")).toString();
        const double due = num(row, "TotalTaxed");
        turnover += due;
        if (type == charge) {
            n[5] += due;
        } else if (type == refund) {
            n[0] += due;
        } else {
            n[0] += num(row, "CashPd") - (num(row, "Recd") - due);
            n[1] += num(row, "CheckPd");
            n[2] += num(row, "CCPd");
            n[3] += num(row, "EFTPOSPd");
            n[4] += num(row, "OtherPd");
        }
    }
    for (const auto& p : payments) {
        turnover += p.second;
        n[4] += p.second;
    }
    static const char* takings[] = {"N1", "N2", "N3", "N4", "N5", "N6"};
    static const char* takingNames[] = {"cash", "cheque", "card", "EFTPOS", "other", "invoice"};
    for (int k = 0; k < 6; ++k)
        if (!same(num(till, takings[k]), n[k]))
            out << QStringLiteral("the till's %1 takings are %2, the sales' %3").arg(QLatin1String(takingNames[k])).arg(num(till, takings[k])).arg(n[k]);
    if (!same(num(till, "Turnover"), turnover))
        out << QStringLiteral("the till's turnover is %1, the sales' %2").arg(num(till, "Turnover")).arg(turnover);
    const double inDrawer = num(till, "StartBalance") + num(till, "AddWith") + n[0] + n[1] + n[2] + n[3] + n[4];
    if (!same(num(till, "TillBalance"), inDrawer))
        out << QStringLiteral("the till balance is %1, the float and the money taken %2")
                      .arg(num(till, "TillBalance"))
                      .arg(inDrawer);
    // The till window shows the same figures.
    const std::map<QString, double> expectedShown{
        {QStringLiteral("float"), num(till, "StartBalance")}, {QStringLiteral("additions"), num(till, "AddWith")},
        {QStringLiteral("turnover"), turnover},               {QStringLiteral("balance"), inDrawer},
        {QStringLiteral("cash"), n[0]},                       {QStringLiteral("cheque"), n[1]},
        {QStringLiteral("card"), n[2]},                       {QStringLiteral("EFTPOS"), n[3]},
        {QStringLiteral("other"), n[4]},                      {QStringLiteral("invoice"), n[5]}};
    if (!tillShown)
        return out;
    if (tillShown->empty())
        out << QStringLiteral("the till window was not read");
    for (const auto& [name, shown] : *tillShown)
        if (expectedShown.count(name) && shown != written(expectedShown.at(name), symbol))
            out << QStringLiteral("the till window shows %1 %2, the sales %3").arg(name, shown, written(expectedShown.at(name), symbol));
    return out;
}

// The checks of a day: `sales` as the tills made them, in the order each till made them
// (`tillOf` names the till of each, for more than one), `printed` the receipts recorded,
// `payments` the money taken on accounts.
inline Findings checkDay(qv::App& a, const QList<Sale>& sales, const QList<int>& tillOf, const QList<Receipt>& printed,
                         const QList<std::pair<QString, double>>& payments, const QString& symbol,
                         const std::map<QString, QString>& tillShown, const std::map<QString, double>& stockBefore,
                         qint32 resetTo = 0, int resetAtSale = -1)
{
    Findings f;
    qv::Database& salesDb = qvtest::storeOf(a, qv::DataFile::Sales);
    const QString cashSale = a.text(985);
    const QString refund = a.text(1032);

    // ---- Numbers ----
    QList<int> storedIndex;
    for (int i = 0; i < sales.size(); ++i)
        if (sales[i].end == Sale::End::Stored)
            storedIndex << i;
    QHash<qint32, int> byNumber;
    for (int i : storedIndex) {
        const Sale& s = sales[i];
        if (byNumber.contains(s.number))
            f.numbers << QStringLiteral("%1 and %2 were both completed as number %3")
                             .arg(sales[byNumber[s.number]].what, s.what)
                             .arg(s.number);
        byNumber.insert(s.number, i);
        if (s.firstNumber != 0 && s.firstNumber != s.number)
            f.numbers << QStringLiteral("%1 took number %2 at its first line and was completed as %3")
                             .arg(s.what)
                             .arg(s.firstNumber)
                             .arg(s.number);
    }
    // A sale's number is taken with its first line: on each till the numbers rise in the
    // order the sales were begun (a parked sale completed later keeps its earlier number).
    QList<int> byBegun = storedIndex;
    std::stable_sort(byBegun.begin(), byBegun.end(), [&](int x, int y) {
        return std::pair(tillOf.value(x, 0), sales[x].begun) < std::pair(tillOf.value(y, 0), sales[y].begun);
    });
    std::map<int, qint32> lastOfTill;
    for (int i : byBegun) {
        const Sale& s = sales[i];
        const int tillNo = tillOf.value(i, 0);
        if (lastOfTill.count(tillNo) && s.number <= lastOfTill[tillNo])
            f.numbers << QStringLiteral("%1 was numbered %2 after %3").arg(s.what).arg(s.number).arg(lastOfTill[tillNo]);
        lastOfTill[tillNo] = s.number;
    }
    if (resetAtSale >= 0) {
        for (int i : storedIndex)
            if (i >= resetAtSale) {
                if (sales[i].number != resetTo)
                    f.numbers << QStringLiteral("the first sale after Reset Serial No to %1 was numbered %2")
                                     .arg(resetTo)
                                     .arg(sales[i].number);
                break;
            }
    }
    const QList<QVariantMap> summaries =
        rowsOf(salesDb, QStringLiteral("SELECT * FROM \"Summary\" ORDER BY rowid"));
    QHash<qint32, QVariantMap> summaryOf;
    for (const QVariantMap& row : summaries) {
        const qint32 n = row.value(QStringLiteral("RefNumber")).toInt();
        if (summaryOf.contains(n))
            f.numbers << QStringLiteral("number %1 has two summaries").arg(n);
        summaryOf.insert(n, row);
    }
    if (summaries.size() != storedIndex.size())
        f.numbers << QStringLiteral("%1 sales were completed and %2 summaries stored").arg(storedIndex.size()).arg(summaries.size());

    // ---- Lines and summaries ----
    const auto num = [](const QVariantMap& row, const char* field) { return row.value(QLatin1String(field)).toDouble(); };
    for (int i : storedIndex) {
        const Sale& s = sales[i];
        const QVariantMap summary = summaryOf.value(s.number);
        if (summary.isEmpty()) {
            f.lines << QStringLiteral("%1 (number %2) has no summary").arg(s.what).arg(s.number);
            continue;
        }
        const QList<QVariantMap> rows = rowsOf(
            salesDb, QStringLiteral("SELECT * FROM \"Transactions\" WHERE \"RefNumber\" = ? ORDER BY rowid"), {s.number});
        QList<std::pair<QString, QString>> storedLines;
        double taxed = 0;
        double profit = 0;
        for (const QVariantMap& r : rows) {
            storedLines << std::make_pair(r.value(QStringLiteral("Description")).toString(),
                                          QString::number(num(r, "Quantity")));
            taxed += num(r, "PriceTaxed");
            profit += num(r, "Profit");
        }
        // Each line's profit is stored to 4 decimals, the summary's is the sum run up as the
        // lines were accepted: they agree to within those decimals.
        if (qAbs(profit - num(summary, "Profit")) > 0.0001 * double(rows.size() + 1))
            f.lines << QStringLiteral("the profits of number %1 (%2) sum to %3, its summary %4")
                           .arg(s.number)
                           .arg(s.what)
                           .arg(profit)
                           .arg(num(summary, "Profit"));
        if (listed(storedLines) != listed(s.lines))
            f.lines << QStringLiteral("number %1 (%2) holds %3, sold %4")
                           .arg(s.number)
                           .arg(s.what, listed(storedLines), listed(s.lines));
        if (!same(taxed, num(summary, "TotalPriceTaxed")))
            f.lines << QStringLiteral("the lines of number %1 (%2) sum to %3, its summary %4")
                           .arg(s.number)
                           .arg(s.what)
                           .arg(taxed)
                           .arg(num(summary, "TotalPriceTaxed"));
        if (s.normalDiscount != 0) {
            const double expected = -std::round(num(summary, "Gross_") * s.normalDiscount) / 100;
            if (!same(num(summary, "Discount"), expected))
                f.discount << QStringLiteral("%1 (gross %2) got a discount of %3, the customer's %4 % is %5")
                                  .arg(s.what)
                                  .arg(num(summary, "Gross_"))
                                  .arg(num(summary, "Discount"))
                                  .arg(s.normalDiscount)
                                  .arg(expected);
        }
    }

    // ---- Receipts ----
    QHash<qint32, int> receiptsOf;
    for (const Receipt& r : printed)
        ++receiptsOf[r.number];
    QHash<qint32, int> expectedReceipts;
    for (int i : storedIndex)
        ++expectedReceipts[sales[i].number];
    for (const Sale& s : sales)
        if (s.end == Sale::End::Reprint)
            ++expectedReceipts[s.firstNumber];
    for (auto it = expectedReceipts.constBegin(); it != expectedReceipts.constEnd(); ++it)
        if (receiptsOf.value(it.key()) != it.value())
            f.receipts << QStringLiteral("number %1 was printed %2 times, expected %3")
                              .arg(it.key())
                              .arg(receiptsOf.value(it.key()))
                              .arg(it.value());
    for (const Receipt& r : printed) {
        if (!byNumber.contains(r.number)) {
            f.receipts << QStringLiteral("a receipt numbered %1 belongs to no completed sale").arg(r.number);
            continue;
        }
        const Sale& s = sales[byNumber[r.number]];
        if (listed(r.lines) != listed(s.lines))
            f.receipts << QStringLiteral("the receipt of number %1 (%2) lists %3, sold %4")
                              .arg(r.number)
                              .arg(s.what, listed(r.lines), listed(s.lines));
        const QVariantMap summary = summaryOf.value(r.number);
        const QString type = summary.value(QStringLiteral("Type")).toString();
        if (type != refund && r.total != written(num(summary, "TotalTaxed"), symbol))
            f.receipts << QStringLiteral("the receipt of number %1 (%2) totals %3, its summary %4")
                              .arg(r.number)
                              .arg(s.what, r.total, written(num(summary, "TotalTaxed"), symbol));
        if (type == cashSale && r.received != written(num(summary, "Recd"), symbol))
            f.receipts << QStringLiteral("the receipt of number %1 (%2) received %3, its summary %4")
                              .arg(r.number)
                              .arg(s.what, r.received, written(num(summary, "Recd"), symbol));
        const double change = num(summary, "Recd") - num(summary, "TotalTaxed");
        if (type == cashSale && r.change != written(change, symbol))
            f.receipts << QStringLiteral("the receipt of number %1 (%2) gives \"%3\" as the change, paid %4 for %5")
                              .arg(r.number)
                              .arg(s.what, r.change, written(num(summary, "Recd"), symbol), written(num(summary, "TotalTaxed"), symbol));
    }

    // ---- The till ----
    const QVariantMap till = rowsOf(qvtest::storeOf(a, qv::DataFile::Prefs), QStringLiteral("SELECT * FROM \"Global3\"")).value(0);
    f.till = tillFindings(a, summaries, payments, till, &tillShown, symbol);

    // ---- Stock: each item's count went down by what the stored lines sold ----
    qv::Database& stock = qvtest::storeOf(a, qv::DataFile::Stock);
    for (const auto& [item, before] : stockBefore) {
        const double sold = salesDb.scalar(QStringLiteral("SELECT COALESCE(SUM(\"Quantity\"), 0) FROM \"Transactions\" WHERE \"Description\" = ?"), {item}).toDouble();
        const double now = stock.scalar(QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\" = ?"), {item}).toDouble();
        if (!same(now, before - sold))
            f.stock << QStringLiteral("%1: %2 in stock, %3 before and %4 sold").arg(item).arg(now).arg(before).arg(sold);
    }

    // ---- Accounts ----
    qv::Database& customers = qvtest::storeOf(a, qv::DataFile::Customer);
    QHash<QString, double> expectedBalance;
    for (int i : storedIndex)
        if (!sales[i].customer.isEmpty())
            expectedBalance[sales[i].customer] -= num(summaryOf.value(sales[i].number), "TotalTaxed");
    for (const QVariantMap& c : rowsOf(customers, QStringLiteral("SELECT rowid, * FROM \"Customers\""))) {
        const QString no = c.value(QStringLiteral("CustNo")).toString();
        const QString surname = c.value(QStringLiteral("Surname")).toString();
        double posted = 0;
        for (const QVariantMap& p : rowsOf(customers, QStringLiteral("SELECT * FROM \"InvoiceRecord\" WHERE \"CustomerNo\" = ?"), {no}))
            posted += num(p, "Invoice") + num(p, "Received");
        double expected = expectedBalance.value(no);
        for (const auto& p : payments)
            if (p.first == surname)
                expected += p.second;
        if (!same(num(c, "Balance"), posted))
            f.accounts << QStringLiteral("%1's balance is %2, its postings sum to %3").arg(surname).arg(num(c, "Balance")).arg(posted);
        if (!same(num(c, "Balance"), expected))
            f.accounts << QStringLiteral("%1's balance is %2, its charges and payments %3").arg(surname).arg(num(c, "Balance")).arg(expected);
    }
    return f;
}

} // namespace day

namespace day {

// The day's totals as the Reports window shows them: Sales Records and Sales Summary
// printed (on the recording canvas) for all dates and all items, and their text exports.
struct ReportTotals
{
    QString recordsAmount; // Sales Records, total of the amount column (line totals incl tax)
    QString summaryGross;  // Sales Summary, total of the gross column
    QString summaryDue;    // Sales Summary, total of the total column
    QString summaryTax;    // Sales Summary, total of the tax column
    double exportAmount = 0; // the same sums in the text exports
    double exportGross = 0;
    double exportDue = 0;
    QString error;
};

// The texts of the totals line of a drawing, by the column position each ends at.
inline QString totalAt(const qv::CanvasItemList& drawn, const QString& label, double x)
{
    for (size_t i = 0; i < drawn.size(); ++i) {
        if (drawn[i].kind != qv::CanvasItem::Kind::Text || drawn[i].text != label)
            continue;
        for (size_t j = i + 1; j < drawn.size() && drawn[j].pos.y() == drawn[i].pos.y() && drawn[j].page == drawn[i].page; ++j)
            if (std::abs(drawn[j].pos.x() + drawn[j].width() - x) < 2 || std::abs(drawn[j].pos.x() - x) < 2)
                return drawn[j].text;
    }
    return QStringLiteral("<none>");
}

// The sum of a field over the lines of a text export, the field found by its place in
// the table the report reads.
inline double exportSum(qv::App& a, qv::ReportKind kind, const QString& table, const QString& field, QString& error)
{
    QFile file(qv::ReportExport::textFilePath(a, kind));
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("no text export at ") + file.fileName();
        return 0;
    }
    const QStringList columns = qvtest::storeOfTable(a, qv::DataFile::Sales, table).columns(table);
    int column = -1;
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(field, Qt::CaseInsensitive) == 0)
            column = i;
    double sum = 0;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        // The numbers and dates of these tables hold no comma or quote.
        QList<QByteArray> cells;
        QByteArray cell;
        bool quoted = false;
        for (char ch : line) {
            if (ch == '"')
                quoted = !quoted;
            else if (ch == ',' && !quoted) {
                cells << cell;
                cell.clear();
            } else
                cell += ch;
        }
        cells << cell;
        sum += cells.value(column).toDouble();
    }
    return sum;
}

// The Main Menu's Reports (the administrator's password asked), the two reports printed
// and exported, then Close back to the touch screen.
inline ReportTotals reportTotals(Till& till, const QString& adminPassword)
{
    ReportTotals r;
    qv::App& a = till.a;
    qv::Form14* menu = till.mainMenu();
    if (!menu) {
        r.error = till.error;
        return r;
    }
    answerAdminPrompt(a, adminPassword);
    QTest::mouseClick(menu->Image9, Qt::LeftButton);
    qv::Form16* reports = till.shown<qv::Form16>();
    if (!reports) {
        r.error = QStringLiteral("the Reports window did not come up");
        return r;
    }
    reports->recordPrintsOnly = true;
    if (!reports->Check1->isChecked())
        QTest::mouseClick(reports->Check1, Qt::LeftButton, {}, QPoint(5, reports->Check1->height() / 2));
    const QString label = a.text(1020) + QLatin1Char(' ') + a.state().CurrencySymbol;
    qv::ReportLayouts& layouts = qv::reportLayouts(a);
    const auto printAndExport = [&](qv::ReportKind kind) {
        qv::Form16::Frame& fr = reports->frame(kind);
        if (!fr.allItems->isChecked())
            fr.allItems->click();
        QTest::mouseClick(fr.generate, Qt::LeftButton);
        QTest::mouseClick(fr.print, Qt::LeftButton);
        const qv::CanvasItemList drawn = reports->lastPrinted;
        QTest::mouseClick(fr.generate, Qt::LeftButton);
        QTest::mouseClick(fr.textExport, Qt::LeftButton);
        return drawn;
    };
    const qv::CanvasItemList records = printAndExport(qv::ReportKind::SalesRecords);
    r.recordsAmount = layouts.isPrinted(11) ? totalAt(records, label, layouts.x(11)) : QStringLiteral("<not placed>");
    r.exportAmount = exportSum(a, qv::ReportKind::SalesRecords, QStringLiteral("Transactions"), QStringLiteral("PriceTaxed"), r.error);
    const qv::CanvasItemList summary = printAndExport(qv::ReportKind::SalesSummary);
    r.summaryGross = layouts.isPrinted(3) ? totalAt(summary, label, layouts.x(3)) : QStringLiteral("<not placed>");
    r.summaryDue = layouts.isPrinted(8) ? totalAt(summary, label, layouts.x(8)) : QStringLiteral("<not placed>");
    r.summaryTax = layouts.isPrinted(11) ? totalAt(summary, label, layouts.x(11)) : QStringLiteral("<not placed>");
    r.exportGross = exportSum(a, qv::ReportKind::SalesSummary, QStringLiteral("Summary"), QStringLiteral("GrossTaxed"), r.error);
    r.exportDue = exportSum(a, qv::ReportKind::SalesSummary, QStringLiteral("Summary"), QStringLiteral("TotalTaxed"), r.error);
    QTest::mouseClick(reports->Command1, Qt::LeftButton);
    if (r.error.isEmpty() && !till.atTouchScreen())
        r.error = till.error;
    return r;
}

} // namespace day

namespace day {

// A till's day written down by the process that sold it, for the process that checks.
inline QJsonObject toJson(const Till& till, const QList<Receipt>& printed)
{
    QJsonArray sales;
    for (const Sale& s : till.sales) {
        QJsonArray lines;
        for (const Sold& l : s.lines)
            lines.append(QJsonObject{{QStringLiteral("item"), l.item}, {QStringLiteral("quantity"), l.quantity}});
        sales.append(QJsonObject{{QStringLiteral("what"), s.what},
                                 {QStringLiteral("lines"), lines},
                                 {QStringLiteral("end"), int(s.end)},
                                 {QStringLiteral("number"), s.number},
                                 {QStringLiteral("firstNumber"), s.firstNumber},
                                 {QStringLiteral("begun"), s.begun},
                                 {QStringLiteral("customer"), s.customer},
                                 {QStringLiteral("normalDiscount"), s.normalDiscount}});
    }
    QJsonArray receiptsOut;
    for (const Receipt& r : printed) {
        QJsonArray lines;
        for (const auto& [item, quantity] : r.lines)
            lines.append(QJsonArray{item, quantity});
        receiptsOut.append(QJsonObject{{QStringLiteral("number"), r.number},
                                       {QStringLiteral("lines"), lines},
                                       {QStringLiteral("total"), r.total},
                                       {QStringLiteral("received"), r.received},
                                       {QStringLiteral("change"), r.change}});
    }
    QJsonArray payments;
    for (const auto& [surname, amount] : till.payments)
        payments.append(QJsonArray{surname, amount});
    return {{QStringLiteral("sales"), sales},
            {QStringLiteral("receipts"), receiptsOut},
            {QStringLiteral("payments"), payments},
            {QStringLiteral("roadFaults"), QJsonArray::fromStringList(till.roadFaults)},
            {QStringLiteral("error"), till.error}};
}

struct TillDay
{
    QList<Sale> sales;
    QList<Receipt> receipts;
    QList<std::pair<QString, double>> payments;
    QStringList roadFaults;
    QString error;
};

inline TillDay fromJson(const QJsonObject& o)
{
    TillDay day;
    for (const QJsonValue& v : o.value(QStringLiteral("sales")).toArray()) {
        const QJsonObject s = v.toObject();
        Sale sale;
        sale.what = s.value(QStringLiteral("what")).toString();
        for (const QJsonValue& l : s.value(QStringLiteral("lines")).toArray())
            sale.lines << Sold{l.toObject().value(QStringLiteral("item")).toString(),
                               l.toObject().value(QStringLiteral("quantity")).toDouble()};
        sale.end = Sale::End(s.value(QStringLiteral("end")).toInt());
        sale.number = s.value(QStringLiteral("number")).toInt();
        sale.firstNumber = s.value(QStringLiteral("firstNumber")).toInt();
        sale.begun = s.value(QStringLiteral("begun")).toInt();
        sale.customer = s.value(QStringLiteral("customer")).toString();
        sale.normalDiscount = s.value(QStringLiteral("normalDiscount")).toDouble();
        day.sales << sale;
    }
    for (const QJsonValue& v : o.value(QStringLiteral("receipts")).toArray()) {
        const QJsonObject r = v.toObject();
        Receipt receipt;
        receipt.number = r.value(QStringLiteral("number")).toInt();
        for (const QJsonValue& l : r.value(QStringLiteral("lines")).toArray())
            receipt.lines << std::make_pair(l.toArray().at(0).toString(), l.toArray().at(1).toString());
        receipt.total = r.value(QStringLiteral("total")).toString();
        receipt.received = r.value(QStringLiteral("received")).toString();
        receipt.change = r.value(QStringLiteral("change")).toString();
        day.receipts << receipt;
    }
    for (const QJsonValue& v : o.value(QStringLiteral("payments")).toArray())
        day.payments << std::make_pair(v.toArray().at(0).toString(), v.toArray().at(1).toDouble());
    for (const QJsonValue& v : o.value(QStringLiteral("roadFaults")).toArray())
        day.roadFaults << v.toString();
    day.error = o.value(QStringLiteral("error")).toString();
    return day;
}

} // namespace day
