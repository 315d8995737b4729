#pragma once

// Steps a shop takes that tests need to reach a state: the start-up window shown, the
// shop's money format, currency and language taken in by it, the help tooltips switched
// in the Main Menu, the shop's language file, the transaction manager called up over a
// sale and the sale parked there.

#include <QString>
#include <QVariantMap>

namespace qv {
class App;
class Form3;
class Form7;
} // namespace qv

namespace qvtest {

// The shop's money settings and language as its POS and language pages store them.
struct ShopLocale {
    QString normalFormat = QStringLiteral("0.00");
    QString alternativeFormat = QStringLiteral("0.00");
    QString currencySymbol = QStringLiteral("$");
    QString language = QStringLiteral("English Default");
};

// The start-up window loaded and shown as a start shows it, with its OK left to the test:
// the OK it presses by itself after a pause is held off.
qv::Form3& showStartUp(qv::App& app);

// The start-up window's choice of the shop's data pressed as a till of the shop presses
// it: Local, or Remote where the run keeps the tills' shared tables on the shop's server.
void chooseTheShopsData(qv::Form3& startUp);

// Stores `shop` as the shop's settings and starts the run as every start does: the
// start-up window loads (the run-time state begins anew and the language is loaded), and
// its OK copies the money format and currency symbol into the run. When the data folder
// holds no file of that language, the language table as it stands (texts a test set
// included) is written as it first, so that the start keeps those texts. The start-up
// window is then unloaded: the run stands before Local or Remote is chosen, a log-in
// pending. Where the run keeps the tills' shared tables on the shop's server, the till
// starts as such a shop's till starts, by Remote, which connects to the server; the
// windows that start raises for the log-in go again, so that the run stands before the
// log-in there too. Call it before any other run-time state is set: the start clears it.
void startAsTheShop(qv::App& app, const ShopLocale& shop = {});

// The same start made by the program named `programName`, whose name the start takes as
// the run's title; the test program's own name is given back afterwards.
void startAsTheProgram(qv::App& app, const QString& programName, const ShopLocale& shop = {});

// The help tooltips switched on or off as the operator does, in the Main Menu's
// Information area (the on picture lies over the off one); the menu goes again when it
// was not up before. The area's message is answered as the scripted dialogs answer it.
void switchTooltips(qv::App& app, bool on);

// The language table as it stands (texts a test set included) written as the shop's
// file of language `name` below `folder`, so that a start that loads that language loads
// these texts.
void writeLanguageFile(qv::App& app, const QString& folder, const QString& name);

// The colour touch screen allowed and the start-up window's box for it ticked or not, as
// the shop left them; the next start takes the choice into the run.
void storeColourTouchScreen(qv::App& app, bool on);

// The Networking page's `fields` (folders, file and table names, switches) stored in the
// station's record as the page stores them.
void storeNetworking(qv::App& app, const QVariantMap& fields);

// `fields` stored as above, taken into the run as every start takes the Networking
// settings before its Local or Remote, then the connection settled as Remote settles it
// (`remote`: the remote folders in use) or as Local does.
void connectWithNetworking(qv::App& app, const QVariantMap& fields, bool remote);

// The transaction manager called up over the sale in hand as the operator calls it: F5 at
// whatever holds the keyboard. Its notices do not pause. Null when it did not come up.
qv::Form7* callUpManager(qv::App& app);

// The sale in hand parked as the operator parks it: the manager called up as above, New,
// then OK; the next sale begins in the next free slot. False when the manager did not come
// up or did not go.
bool parkTheSale(qv::App& app);

} // namespace qvtest
