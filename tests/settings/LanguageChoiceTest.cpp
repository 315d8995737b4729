// The language chosen on the POS settings page, driven as a shop does it: the page's
// Language box and OK, the program started again, then the windows of a sale, the Main
// Menu, the reports and the printed receipt, read in each shipped language in turn.

#include "checkout/Form17.h"
#include "checkout/TransComplete.h"
#include "shell/Form14.h"
#include "shell/Form3.h"
#include "shell/Form7.h"
#include "core/data/App.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "printing/TransactionPrinting.h"
#include "registers/RegisterFixture.h"
#include "reports/Form16.h"
#include "road/RoadFixture.h"
#include "sale/items/Form55.h"
#include "sale/touch/StatusBar.h"
#include "settings/Form5.h"
#include "settings/Prefs2.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"
#include "PageFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>

#include <memory>

using namespace qv;

namespace {

const QString AdminPassword = QStringLiteral("boss");

// What a run of the program showed: the captions and tooltips of its windows by window,
// control and kind, and the texts of the receipt it printed.
struct Seen
{
    QMap<QString, QString> captions;
    QStringList receipt;
    QList<int> messages;
    // The messages shown with their numbers: number, text.
    QList<std::pair<int, QString>> messageTexts;
};

void noteMessages(const ScriptedDialogs& dialogs, Seen& seen)
{
    for (const ScriptedDialogs::Call& call : dialogs.calls)
        if (call.kind == ScriptedDialogs::Call::Show && call.message.number > 0)
            seen.messageTexts << std::pair{call.message.number, call.message.text};
}

void capture(const QWidget& window, Seen& seen)
{
    const QString w = QString::fromLatin1(window.metaObject()->className());
    const auto put = [&](const QObject* o, const char* kind, const QString& text) {
        if (!o->objectName().isEmpty() && !text.isEmpty())
            seen.captions.insert(w + u'/' + o->objectName() + u'/' + QLatin1String(kind), text);
    };
    put(&window, "title", window.windowTitle());
    for (const QWidget* c : window.findChildren<QWidget*>()) {
        if (const auto* b = qobject_cast<const QAbstractButton*>(c))
            put(c, "caption", b->text());
        else if (const auto* l = qobject_cast<const QLabel*>(c))
            put(c, "caption", l->text());
        else if (const auto* g = qobject_cast<const QGroupBox*>(c))
            put(c, "caption", g->title());
        put(c, "tooltip", c->toolTip());
    }
}

// F4 on the sale screen, the administrator's password, Preferences and the POS settings
// page's button: the page with its Language box in sight and holding the keyboard.
Prefs2* languageBox(qvtest::TestApp& t, TouchScreenWindow& screen, const QString& password)
{
    App& a = t.app();
    QTest::keyClick(screen.Text18, Qt::Key_F4);
    Form14* menu = a.loadedForm<Form14>();
    if (!menu)
        return nullptr;
    pagetest::answerAdminPrompt(a, password);
    QTest::mouseClick(menu->Image14, Qt::LeftButton);
    Form5* general = a.loadedForm<Form5>();
    if (!general)
        return nullptr;
    QTest::mouseClick(general->pageButton(PreferencePage::Page::Prefs2), Qt::LeftButton);
    Prefs2* pos = a.loadedForm<Prefs2>();
    if (!pos)
        return nullptr;
    pagetest::showTabOf(*pos, pos->Combo5);
    QCoreApplication::processEvents();
    pos->Combo5->setFocus();
    return pos;
}

// The language whose file is `file` stepped to with the arrow keys in the Language box.
void chooseLanguage(Prefs2& pos, const QString& file)
{
    const int wanted = pos.Combo5->findData(file);
    for (int presses = 0; pos.Combo5->currentIndex() != wanted && presses < 10; ++presses)
        QTest::keyClick(pos.Combo5, pos.Combo5->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
}

// One run of the program on the shop's folder: the start-up, the transaction manager, a
// sale of one item paid in cash with its receipt, the Main Menu and the reports window;
// then, when `next` is given, that language chosen on the POS settings page and OK.
Seen run(const QString& folder, const QString& next = {})
{
    Seen seen;
    qvtest::TestApp t(folder);
    App& a = t.app();
    printingSession(a).recordOnly = true;
    TouchScreenWindow& screen = road::startUpScreen(t);
    Form7* manager = road::manager(t);
    if (!manager)
        return seen;
    capture(*manager, seen);
    QTest::mouseClick(manager->Command1, Qt::LeftButton);
    road::confirmFloat(t);
    capture(screen, seen);

    road::scan(screen, QStringLiteral("4000000000013"));
    Form55* pc = road::priceComputer(t);
    if (!pc)
        return seen;
    capture(*pc, seen);
    road::acceptWithQuantity(*pc, QStringLiteral("1"));
    QTest::keyClick(screen.Text18, Qt::Key_F12);
    Form17* details = a.loadedForm<Form17>();
    if (!details || !details->isVisible())
        return seen;
    capture(*details, seen);
    details->CashTendered->setFocus();
    QTest::keyClicks(details->CashTendered, QStringLiteral("5"));
    QTest::mouseClick(details->Command3, Qt::LeftButton);
    if (TransComplete* done = a.loadedForm<TransComplete>())
        QTest::keyClick(done, Qt::Key_Return);
    for (const auto& copy : printingSession(a).recorded)
        for (const CanvasItem& item : copy.items)
            if (item.kind == CanvasItem::Kind::Text && !item.text.trimmed().isEmpty())
                seen.receipt << item.text;
    if (Form7* again = road::manager(t))
        QTest::mouseClick(again->Command1, Qt::LeftButton);

    QTest::keyClick(screen.Text18, Qt::Key_F4);
    Form14* menu = a.loadedForm<Form14>();
    if (!menu)
        return seen;
    capture(*menu, seen);
    pagetest::answerAdminPrompt(a, AdminPassword);
    QTest::mouseClick(menu->Image9, Qt::LeftButton);
    if (Form16* reports = a.loadedForm<Form16>()) {
        capture(*reports, seen);
        QTest::mouseClick(reports->Command1, Qt::LeftButton);
    }
    seen.messages = t.dialogs().messageNumbers();
    if (next.isEmpty())
        return seen;

    Prefs2* pos = languageBox(t, screen, AdminPassword);
    if (!pos)
        return seen;
    chooseLanguage(*pos, next);
    noteMessages(t.dialogs(), seen);
    t.dialogs().clear();
    QTest::mouseClick(pos->OkButton, Qt::LeftButton);
    seen.messages = t.dialogs().messageNumbers();
    noteMessages(t.dialogs(), seen);
    return seen;
}

// The texts of a language file as the program reads it.
std::unique_ptr<LanguageTexts> table(const QString& folder, const QString& name)
{
    auto texts = std::make_unique<LanguageTexts>();
    texts->loadFile(folder + QStringLiteral("/language/") + name + QStringLiteral(".txt"));
    return texts;
}

// Where English showed text n of the English file, the other run must show text n of
// its own file, for every n the English text could be. Returns what did not follow.
QStringList notTranslated(const QMap<QString, QString>& english, const QMap<QString, QString>& other,
                          const LanguageTexts& englishTexts, const LanguageTexts& otherTexts)
{
    QMultiHash<QString, int> numbers;
    for (int n = 1; n <= LanguageTexts::Count; ++n)
        numbers.insert(englishTexts.loadedText(n), n);
    QStringList faults;
    for (auto it = english.begin(); it != english.end(); ++it) {
        const QList<int> ns = numbers.values(it.value());
        if (ns.isEmpty())
            continue;
        QStringList expected;
        for (int n : ns)
            expected << otherTexts.loadedText(n);
        if (expected.contains(it.value()))
            continue; // a text the same in both languages
        if (!expected.contains(other.value(it.key())))
            faults << QStringLiteral("%1: \"%2\" shows \"%3\", expected \"%4\"")
                          .arg(it.key(), it.value(), other.value(it.key()), expected.join(QStringLiteral("\" or \"")));
    }
    return faults;
}

// The captions that show a text of the language file.
QMap<QString, QString> languageCaptions(const QMap<QString, QString>& captions, const LanguageTexts& texts)
{
    QSet<QString> all;
    for (int n = 1; n <= LanguageTexts::Count; ++n)
        all.insert(texts.loadedText(n));
    QMap<QString, QString> out;
    for (auto it = captions.begin(); it != captions.end(); ++it)
        if (all.contains(it.value()))
            out.insert(it.key(), it.value());
    return out;
}

// The receipt's texts that are language texts, in the other language: each English one
// must have a translation somewhere on the other receipt.
QStringList receiptNotTranslated(const QStringList& english, const QStringList& other, const LanguageTexts& englishTexts,
                                 const LanguageTexts& otherTexts)
{
    QStringList faults;
    for (const QString& text : english) {
        QStringList expected;
        for (int n = 1; n <= LanguageTexts::Count; ++n)
            if (englishTexts.loadedText(n) == text)
                expected << otherTexts.loadedText(n);
        if (expected.isEmpty() || expected.contains(text))
            continue;
        bool found = false;
        for (const QString& e : expected)
            found = found || other.contains(e);
        if (!found)
            faults << QStringLiteral("receipt: \"%1\" not printed as \"%2\"").arg(text, expected.join(QStringLiteral("\" or \"")));
    }
    return faults;
}

} // namespace

class LanguageChoiceTest : public QObject
{
    Q_OBJECT

private slots:
    // English chosen, then French, German and English again, each on the POS settings
    // page: OK says the language changes at the next start, and from the next start the
    // windows, their tooltips and the printed receipt show the chosen language where
    // English showed a text of the language file.
    void chosenLanguageShowsEverywhereFromTheNextStart()
    {
        QTemporaryDir dir;
        const QString folder = dir.path();
        {
            qvtest::TestApp t(folder);
            road::fillShop(t);
            regtest::setAdminPassword(t.app(), AdminPassword);
            road::setDecimalSymbol(t, QStringLiteral(","));
            // Cash sales print a roll receipt without asking.
            Settings& settings = t.app().settings();
            for (const char* name : {"PrintByDefault", "CashSaleToRollPrinter"}) {
                const auto [table, field] = settings.location(QLatin1String(name));
                settings.storeField(table, field, 1);
            }
        }
        const Seen first = run(folder, QStringLiteral("English"));
        QVERIFY(!first.captions.isEmpty());
        QVERIFY2(first.messages.contains(1338), qPrintable(QString::number(first.messages.size())));

        const auto english = table(folder, QStringLiteral("English"));
        const Seen inEnglish = run(folder, QStringLiteral("French"));
        QVERIFY(!inEnglish.receipt.isEmpty());
        QVERIFY(inEnglish.messages.contains(1338));
        const Seen inFrench = run(folder, QStringLiteral("German"));
        const Seen inGerman = run(folder, QStringLiteral("English"));
        const Seen back = run(folder);

        for (const char* name : {"French", "German"}) {
            const Seen& other = QLatin1String(name) == QLatin1String("French") ? inFrench : inGerman;
            const auto texts = table(folder, QLatin1String(name));
            QStringList faults = notTranslated(inEnglish.captions, other.captions, *english, *texts);
            faults << receiptNotTranslated(inEnglish.receipt, other.receipt, *english, *texts);
            for (const QString& fault : faults)
                qWarning("%s: %s", name, qPrintable(fault));
            QVERIFY2(faults.isEmpty(), name);
            QVERIFY(!other.receipt.isEmpty());
            // Messages are the language's own: the one of the page's Language box among them.
            QVERIFY(!other.messageTexts.isEmpty());
            for (const auto& [n, text] : other.messageTexts)
                QVERIFY2(text.startsWith(texts->loadedText(n)), qPrintable(QString::number(n) + u' ' + text));
        }
        QVERIFY(inFrench.messages.contains(1338));
        QCOMPARE(languageCaptions(back.captions, *english), languageCaptions(inEnglish.captions, *english));
        QVERIFY(!languageCaptions(back.captions, *english).isEmpty());
        QCOMPARE(back.receipt.size(), inEnglish.receipt.size());
    }

    // The start-up window and the POS settings page's Language box show each shipped
    // language by the name it has in itself, while the setting keeps naming its file as it
    // always did: a shop's stored choice shows by its own name, a language picked or typed
    // by that name is stored as its file's, a name of no language shipped stays as typed,
    // and the next start loads the file chosen.
    void languagesAreOfferedByTheirOwnNames_data()
    {
        QTest::addColumn<QString>("typed");    // empty: picked from the list with the arrow keys
        QTest::addColumn<QString>("stored");   // Group07 after OK
        QTest::addColumn<QString>("shownNext"); // the box at the next start
        QTest::newRow("picked") << QString() << QStringLiteral("German") << QStringLiteral("Deutsch");
        QTest::newRow("own name typed") << QStringLiteral("Italiano") << QStringLiteral("Italian") << QStringLiteral("Italiano");
        QTest::newRow("file name typed") << QStringLiteral("Portuguese") << QStringLiteral("Portuguese") << QStringLiteral("Português");
        QTest::newRow("shop's own file typed") << QStringLiteral("Custom") << QStringLiteral("Custom") << QStringLiteral("Custom");
    }

    void languagesAreOfferedByTheirOwnNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, shownNext);
        QTemporaryDir dir;
        const QString folder = dir.path();
        {
            qvtest::TestApp t(folder);
            road::fillShop(t);
            Settings& settings = t.app().settings();
            const auto [table, field] = settings.location(QStringLiteral("LanguageName"));
            settings.storeField(table, field, QStringLiteral("Spanish"));
            // A shop's own language, made from the English texts.
            t.installLanguageFiles();
            QFile::copy(t.path(QStringLiteral("language/English.txt")), t.path(QStringLiteral("language/Custom.txt")));
        }
        const auto boxAtStart = [&](qvtest::TestApp& t, TouchScreenWindow& screen) -> Prefs2* {
            Form7* manager = road::manager(t);
            if (!manager)
                return nullptr;
            QTest::mouseClick(manager->Command1, Qt::LeftButton);
            road::confirmFloat(t);
            return languageBox(t, screen, QString());
        };
        {
            qvtest::TestApp t(folder);
            Form3& start = qvtest::showStartUp(t.app());
            QStringList shipped;
            for (QLabel* l : {start.Label6, start.Label16, start.Label11, start.Label10, start.Label8, start.Label7})
                shipped << l->text();
            QCOMPARE(shipped, (QStringList{QStringLiteral("English"), QStringLiteral("Français"), QStringLiteral("Deutsch"),
                                           QStringLiteral("Italiano"), QStringLiteral("Português"), QStringLiteral("Español")}));
            start.Command1_Click();
            qvtest::chooseTheShopsData(start);
            auto* screen = qobject_cast<TouchScreenWindow*>(t.app().state().ActiveTouchScreen.data());
            QVERIFY(screen);
            Prefs2* pos = boxAtStart(t, *screen);
            QVERIFY(pos);
            QStringList offered;
            for (int i = 0; i < pos->Combo5->count(); ++i)
                offered << pos->Combo5->itemText(i);
            QCOMPARE(offered, (QStringList{QStringLiteral("English Default"), QStringLiteral("English"),
                                           QStringLiteral("Français"), QStringLiteral("Deutsch"), QStringLiteral("Italiano"),
                                           QStringLiteral("Português"), QStringLiteral("Español"), QStringLiteral("Custom")}));
            QCOMPARE(pos->Combo5->currentText(), QStringLiteral("Español"));
            if (typed.isEmpty()) {
                chooseLanguage(*pos, stored);
            } else {
                pos->Combo5->lineEdit()->selectAll();
                QTest::keyClicks(pos->Combo5->lineEdit(), typed);
            }
            QTest::mouseClick(pos->OkButton, Qt::LeftButton);
            QVERIFY(!pos->isVisible());
            QCOMPARE(t.app().settings().field(QStringLiteral("Global3"), QStringLiteral("Group07")).toString(), stored);
        }
        qvtest::TestApp t(folder);
        TouchScreenWindow& screen = road::startUpScreen(t);
        QCOMPARE(t.app().state().LanguageInUse, stored);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{});
        Prefs2* pos = boxAtStart(t, screen);
        QVERIFY(pos);
        QCOMPARE(pos->Combo5->currentText(), shownNext);
        // Left as it is, the box stores nothing of its own over the file's name.
        QTest::mouseClick(pos->OkButton, Qt::LeftButton);
        QCOMPARE(t.app().settings().field(QStringLiteral("Global3"), QStringLiteral("Group07")).toString(), stored);
    }

    // A station left at price B under the built-in English starts at price B in French: the
    // level is kept, shown in the caption and status bar in French, and prices at B.
    void stationLevelKeptAcrossALanguageChange()
    {
        qvtest::TestApp t;
        road::fillShop(t);
        Settings& settings = t.app().settings();
        for (const auto& [name, value] : {std::pair<const char*, const char*>{"StationPriceGroup", "Price B"},
                                          {"LanguageName", "French"}}) {
            const auto [table, field] = settings.location(QLatin1String(name));
            settings.storeField(table, field, QString::fromLatin1(value));
        }
        TouchScreenWindow& screen = road::startUpScreen(t);
        Form7* manager = road::manager(t);
        QVERIFY(manager);
        QTest::mouseClick(manager->Command1, Qt::LeftButton);
        App& a = t.app();
        QCOMPARE(a.text(870), QStringLiteral("Prix B"));
        QCOMPARE(a.state().CurrentPriceGroup, a.text(870));
        QCOMPARE(settings.text(QStringLiteral("StationPriceGroup")), a.text(870));
        QVERIFY2(screen.windowTitle().contains(QStringLiteral(". Prix B. ")), qPrintable(screen.windowTitle()));
        if (!transactionSetShown(a, *screen.StatusBar1))
            QTest::mouseClick(screen.StatusBar1, Qt::LeftButton);
        QVERIFY(screen.StatusBar1->panelText(1).endsWith(QStringLiteral(" - Prix B")));
        // Espresso: 1.80 at A, 1.71 at B.
        road::scan(screen, QStringLiteral("4000000000013"));
        Form55* pc = road::priceComputer(t);
        QVERIFY(pc);
        QCOMPARE(pc->LineUnitPriceExclTax->text(), QStringLiteral("1.71"));
    }
};

QV_TEST(LanguageChoiceTest)
#include "LanguageChoiceTest.moc"
