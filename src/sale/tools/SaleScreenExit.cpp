/*
 * Asks the operator before a sale screen is left, and words the question by whether the Temporary
 * table shows an open sale. That test comes first and picks one of two dialogs; the answer then
 * runs one of the callbacks passed in or returns the focus. Both callbacks must hold a callable,
 * since an empty std::function throws when called.
 */
#include "sale/tools/SaleScreenExit.h"

#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"

#include <QWidget>

namespace qv {

void ConfirmExitFromSaleScreen(App& app, const std::function<void()>& leave, const std::function<void()>& finishSale,
                               QWidget* entryBox)
{
    bool saleOpen = false;
    try {
        const QVariant stn = databaseFor(app, QStringLiteral("Temporary"))
                                 .scalar(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid LIMIT 1")
                                             .arg(quoteIdentifier(QStringLiteral("STN")),
                                                  quoteIdentifier(QStringLiteral("Temporary"))));
        // The first row decides: an invalid value, a null STN or 0 counts as no sale, while 3
        // counts as one.
        saleOpen = stn.isValid() && stn.toDouble() > 0;
    } catch (const std::exception&) {
        // Lines that cannot be read may still be there: warn as for an open sale rather
        // than let the operator leave one unawares.
        saleOpen = true;
    }
    if (saleOpen) {
        Message m;
        m.number = 1302;
        m.text = app.text(1302) + QLatin1Char(' ') + app.text(1301);
        m.icon = Icon::Critical;
        m.title = app.state().AppTitle;
        m.defaultNo = true;
        if (app.dialogs().show(m, Buttons::YesNo) == Answer::Yes)
            leave();
        else
            finishSale();
        return;
    }
    if (app.message(1302, Icon::Question, Buttons::YesNo) == Answer::Yes)
        leave();
    else if (entryBox)
        entryBox->setFocus();
}

} // namespace qv
