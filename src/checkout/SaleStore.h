#pragma once

#include <QDateTime>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace qv {

class App;

// Storing a completed transaction. Everything a completion writes is one SQLite
// transaction on a connection of its own to the sales file with the settings, open-sale
// and customer files attached (rollback journal on each, so SQLite's super-journal makes
// one COMMIT store all files or none):
//   - one `Transactions` row per open-sale line of the station, in the order taken;
//   - the `Summary` row;
//   - the station's till figures (TillTotals: its settings row `Global3`, or its row on the
//     shop's server), each added to in the record (`Turnover = Turnover + ?`), so that
//     stations completing at the same time never overwrite each other;
//   - the posting to the customer's account (an `InvoiceRecord` row and the balance);
//   - the deletion of the station's open-sale lines.
// When any of it fails nothing is stored and the open sale stays as it was; so it does when
// the sale's total is not the sum of the lines it would store (a total kept from another
// sale would store the sale at that sale's price). Job costing
// and the reprint of a stored transaction store nothing and move no till figure: they only
// delete the station's lines. Every amount is stored rounded to 4 decimals.
class SaleStore
{
public:
    enum class Type { CashSale, Charge, Refund, JobCosting };

    struct Tender
    {
        double amount = 0;
        QString details;
    };

    // The customer account a sale is posted to.
    struct Posting
    {
        QString customerNo;
        QString surname;
        QString company;
        // Paid (a cash sale, a cash refund) leaves the balance as it is; otherwise the
        // amount due is charged to the account.
        bool paid = true;
        // The register's record handed over (its row in `Customers`): two customers may
        // share a number. 0: the first record with the number.
        qint64 customerRow = 0;
    };

    struct Sale
    {
        qint32 stn = 0;
        qint32 refNumber = 0;
        QString userName;
        QString customer; // empty: no customer
        QDateTime when;   // the moment of storing; now when invalid
        Type type = Type::CashSale;
        QString typeText; // as shown, stored in Summary.Type
        bool cashRefund = true; // a refund paid back in cash (else credited to the invoice takings)
        bool regenerating = false;
        QString orderNo;
        bool despatched = false;
        bool billed = false;

        // The summary's figures.
        double netTax = 0;
        double tax1 = 0;
        double tax2 = 0;
        double totalPriceTaxed = 0; // the running total including tax
        double grossTaxed = 0;
        double gross = 0;
        double discount = 0;
        double net = 0;
        double discountTaxed = 0;
        double netTaxed = 0;
        double otherTaxed = 0;
        double cashOut = 0;
        double fees = 0;      // Summary.Other
        double amountDue = 0; // Summary.TotalTaxed
        double tax1Diff = 0;
        double tax2Diff = 0;
        int taxToggled = 0;   // Summary.N10
        double profit = 0;
        QString payments;
        double received = 0;
        double outstanding = 0;
        Tender cash, cheque, card, eftpos, other;
        QString details;

        double owingOrChange = 0; // received minus due: the change given

        std::optional<Posting> posting;
    };

    // The points between the statements of storing, in order; a hook sees each one.
    enum class Step { Begun, LineStored, SummaryStored, TillAdded, Posted, LinesDeleted, Committed };
    using StepHook = std::function<void(Step)>;

    struct Result
    {
        bool ok = false;
        QString error;    // the failure in the operator's words (describeFailure)
        int linesStored = 0;
        bool stored = false; // rows were written (not job costing or a reprint)
        // The sale's total (`totalPriceTaxed`) is not the sum of the open lines it would
        // store, both taxes included, to the half cent: nothing was stored. `linesTotal`
        // is what the lines add up to.
        bool totalDisagrees = false;
        double linesTotal = 0;
        // The operator gave up waiting for the flags another station held: nothing was
        // stored and nothing need be told.
        bool flagsRefused = false;
    };

    // `openLines`, when given, receives the station's open lines (every field, in order) as
    // read in the storing transaction, once the sale is stored. The interlock's flags 1, 2
    // and 3 are taken for the storing (a reprint takes none) and given back when it ends,
    // waiting for other stations as the interlock does.
    static Result store(App& app, const Sale& sale, const StepHook& hook = {},
                        std::vector<QSqlRecord>* openLines = nullptr);

    // True when the sale is kept in the sales file and the till (not job costing, not a reprint).
    static bool keepsRecords(const Sale& sale)
    {
        return sale.type != Type::JobCosting && !sale.regenerating;
    }

private:
    // One try at storing. `flagsAhead`: the flags are taken inside its transaction on the
    // server; `*flagsBusy` is set when one was busy (nothing was stored). Otherwise the
    // caller holds them.
    static Result storeOnce(App& app, const Sale& sale, const StepHook& hook, std::vector<QSqlRecord>* openLines,
                            bool flagsAhead, bool* flagsBusy = nullptr);
};

} // namespace qv
