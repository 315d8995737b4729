#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "platform/Form.h"

#include <array>

namespace qv {

// The item a sale screen hands to the Price Computer, as it was read from its record (or
// typed on the non-inventory form): numbers as numbers, so that no decimal symbol comes
// between the record and the line. A field that could not be read leaves the value it
// had.
struct SaleItem
{
    QString name;           // the inventory key Item
    QString number;         // its stock number or barcode number (by UseStockNumbers)
    double priceExclTax = 0; // at the active price level
    double priceInclTax = 0; // both taxes
    double priceInclTax1 = 0; // tax 1 only
    double tax1Rate = 0;    // percent
    double tax2Rate = 0;    // percent
    QString unit;
    double stockCount = 0;
    double lowStockAlarm = 0; // -1000000 for a non-inventory item
    double cost = 0;
    QString group;          // its inventory group
    QString category;
};

// The program-wide values the windows share while the program runs, under their own
// names. They live as long as the program and are lost at exit; SetGlobalVariablesToZero
// gives the start values. A "field value" is kept as the database gave it (QVariant), so
// an empty field stays distinct from 0.
struct RuntimeState
{
    // Start, language and screen
    QString StartFolder; // the current folder when the program started; every relative data path is relative to it
    QString AppTitle; // the application title; title of message boxes and input boxes, caption of the start-up form's title ...
    double ScreenScaleX = 1.0; // horizontal screen factor, screen width / 9600 twips
    qint16 FormScaled = 0; // 1 from a window's scaling until its next resize, which it causes
    qint16 PrintMultChosen = 0; // 1 once the screen layout scale was written this run
    qint32 DefaultButtonBackColour = 0; // back colour of the start-up form, taken at its activation; the colour touch screens paint item ...
    QString LanguageInUse; // name of the language file in use
    qint16 LanguageIsDefault = 0; // 1 when the language in use is "English Default": windows keep their built-in captions

    // Data folders and switches, copied at start from the Networking settings
    qint16 RemotePathsInUse = 0; // master switch of the remote data folders: at load a copy of RemotePathsOn, then 1 after Remote, 0 ...
    qint16 GlobalPrefsRemote = 0; // copy of RemotePrefsOn: table Global, the users and the group titles come from PrefsFolder
    qint16 InventoryRemote = 0; // copy of RemoteInventoryOn: the inventory database comes from StockFolder
    qint16 CustomersRemote = 0; // copy of RemoteCustomersOn: the customer database comes from CustomerFolder
    qint16 SuppliersRemote = 0; // copy of RemoteSuppliersOn: the supplier database comes from SuppliersFolder
    qint16 SalesRemote = 0; // copy of RemoteSalesOn: the sales database comes from SalesFolder
    qint16 LanguagesRemote = 0; // copy of RemoteLanguagesOn (the POS settings page's language list tests it)
    qint16 MultiUserAccess = 0; // copy of MultiUserTransactions: localtmp.db comes from CustomerFolder, shared by all stations
    qint16 InterlockSwitch = 0; // copy of MultiUserInterlockOn: 0 switches the interlock off
    QString PrefsFolder; // copy of RemotePrefsFolder: remote folder of Prefs.db, of the groups' Stock.db and of the flag files
    QString StockFolder; // copy of RemoteInventoryFolder
    QString StockDatabaseFile; // copy of InventoryDatabaseName (default "Stock.db")
    QString InventoryTableInUse; // copy of InventoryTableName (default "Inventory")
    QString CustomerFolder; // copy of RemoteCustomerFolder; also the remote folder of localtmp.db
    QString CustomerDatabaseFile; // copy of CustomerDatabaseName (default "Customer.db")
    QString CustomerTableInUse; // copy of CustomerTableName (default "Customers")
    QString SuppliersFolder; // copy of RemoteSupplierFolder
    QString SuppliersDatabaseFile; // copy of SupplierDatabaseName (default "Customer.db")
    QString SuppliersTableInUse; // copy of SupplierTableName (default "Suppliers")
    QString SalesFolder; // copy of RemoteSalesFolder; also the remote folder of the conversion table's Prefs.db
    QString RegeneratePathAtStart; // copy of RegeneratePath, the folder (with trailing backslash) of the sales database used to ...
    QString SalesArchiveFolder; // RegeneratePathAtStart when SalesArchiveInUse is 1; the preference pages' OK copy it again
    qint16 SalesArchiveInUse = 0; // 1 when RegenerateFromRemotePath is ticked
    qint16 ServerOn = 0; // copy of RemoteServerOn: the shared tables are on the shop's database server when Remote is chosen
    QString ServerHost; // copy of DatabaseServerHost: host name, address or Unix-socket folder of the server
    qint32 ServerPort = 5432; // copy of DatabaseServerPort
    QString ServerDatabase; // copy of DatabaseServerName: the shop's database on the server
    QString ServerUser; // copy of DatabaseServerUser: the user the station logs in as (no password is kept)
    qint16 ServerInUse = 0; // 1 while the shared tables come from the server: Remote chosen with ServerOn and a database named
    QString FlagFilePath1; // path of FlagN1.txt
    QString FlagFilePath2; // path of FlagN2.txt
    QString FlagFilePath3; // path of FlagN3.txt
    qint16 RemoteDataInUse = 0; // 1 after the Remote button, 0 after Local
    qint16 RemoteChosen = 0; // 1 from the Remote button until the remote connection is accepted or refused
    qint16 RemoteConnectFailed = 0; // 1 once the remote Prefs.db failed to open in this run

    // Interlock
    qint16 FlagValue1 = 0; // last value read from or written to FlagN1.txt: 0 free, 1 held
    qint16 FlagValue2 = 0; // the same for FlagN2.txt
    qint16 FlagValue3 = 0; // the same for FlagN3.txt
    qint16 FlagHeld1 = 0; // 1 while this station holds interlock flag 1
    qint16 FlagHeld2 = 0; // 1 while this station holds interlock flag 2
    qint16 FlagHeld3 = 0; // 1 while this station holds interlock flag 3

    // Settings copied into the run-time state
    QString CurrencySymbol; // copy of CurrencyPrefix (default "$"), taken at the start-up OK and after each preference page
    QString NormalFormat; // copy of NormalCurrencyFormat (Global3 Group04), the money format of every amount shown
    QString AlternativeFormat; // copy of AlternativeCurrencyFormat (Global3 Group15), the format of the alternative currency
    QString SpeedLevel; // copy of SpeedControlLevel, the display text of language text 413, 414 or 415; at 413 tool windows ...
    QString TouchScreenFont; // copy of TouchFontName (Global3 Group18, written "Arial Narrow" at start when empty)
    double PriceComputerDelay = 0; // value of Global3 Group03: milliseconds the Price Computer stays shown in Auto mode
    qint16 UseStockNumbers = 0; // 1 when ShowInventoryNumbers (Global3 YN1) is on: item numbers are stock numbers, else barcode ...
    qint16 MaintainStockLevels = 0; // copy of InventoryLevelsOn
    QString FirstTaxName; // copy of Tax1Name
    QString TaxMarkerText; // copy of TaxedItemMarker
    qint16 CashRoundingMode = 0; // cash rounding choice: 0 none, 1 up, 2 down, 3 nearest
    qint16 SecurityLevel = 0; // log-in security: 0 free access, 1 user name, 2 user password
    qint16 DualTaxLayout = 0; // 1 for the two-tax print layout, 0 for the euro layout
    qint16 TooltipsAllowed = 0; // copy of AllowTooltips: help tooltips are shown only while it is 1
    QString ConversionCurrency; // name of the first currency of table conversion (field Curr1), read at load
    double ConversionRate = 0; // rate of that currency (field Conv1), read at load
    double TwipsPerMm = 0; // twips per millimetre of print positions: 57
    double OrderFormTwipsPerMm = 0; // the same factor, 57, used by the supplier order form
    bool RollPrinterDefaultAtStart = false; // value of Global3 RollDefault read at activation of the start-up form (sale-screen status bar)
    bool RoundingOffAtStart = false; // value of Global3 Round3 read at the same time
    bool QuickSellAtStart = false; // value of Global3 YN11 read at the same time
    QString StartupModeText; // the start-up mode text of the POS settings page, taken at the start-up OK
    qint16 ColourTouchScreen = 0; // 1 when the start-up form's colour touch-screen box (Check3) is ticked
    qint16 LargeButtons = 0; // 1 when UseLargeButtons is ticked (set by the Click of its box on the POS settings page)
    qint16 SimulTransEnabled = 0; // 1 when "Enable Simul Trans?" was ticked at Local or Remote
    qint16 SimulTransChecked = 0; // 1 when it was ticked at the end of the start-up OK (also 1 when the box cannot be read)
    qint16 PreviewPageBottom = 0; // bottom print limit of the report canvas, set by the touch screens from ScreenLayoutScale

    // Sale screen
    QPointer<Form> ActiveTouchScreen; // the touch-screen window in use: Touch1, Touch2, Touch1LB or Touch2LB
    QPointer<Form> ActiveGroupsForm; // the group editor in use: GroupsColor or GroupsNoColor
    qint16 MonoTouchScreen = 0; // 1 when a plain touch screen (Touch1, Touch1LB) is loaded
    qint16 SaleScreenMode = 0; // the active sale-entry screen: 1 touch screen, 4 stock selector, 56 sales schedule
    qint16 ScheduleReturnMode = 0; // the mode to restore when the sales schedule is left
    qint16 SaleScreenStarted = 0; // 1 after the first activation of a sale screen this run
    qint16 TouchScreenSetUpDone = 0; // 1 after the touch screen's first full activation
    qint16 TouchFontsApplied = 0; // 1 after the touch screen applied its button fonts
    qint16 SaleScreenReturnedFlag = 0; // 1 when the start-up OK or the non-inventory form returned to the touch screen; shown by the ...
    qint16 GroupJustLoaded = 0; // 1 when the touch screen must load its group page again
    QString CurrentTouchGroup; // title of the group shown on the touch screen; group title 1 after start-up
    qint16 ButtonLoadMode = 0; // 1 while item buttons are being filled, 0 when a press is a sale
    qint16 SuppressAutoReturn = 0; // 1 while the sales schedule must not return to the touch screen by itself
    qint16 SaleGridVisible = 0; // 1 while the touch screen's transaction grid is shown
    QString TransManagerMode; // "Auto" or "Man", the entry mode of the sale screens
    qint16 AutoModeForced = 0; // 1 after a scanned item switched the entry mode from Man to Auto
    qint16 ManModeForced = 0; // 1 after a scanned item switched the entry mode from Auto to Man
    qint16 PriceComputerAuto = 0; // 1 while the Price Computer is driven automatically
    qint16 EntryBoxHasFocus = 0; // 1 while the barcode entry box of a touch screen or the stock selector has the focus
    qint16 SelectItemChosen = 0; // 0 while a "Select Item" choice waits, 1 when it was made
    qint16 PriceComputerShown = 0; // 1 once the Price Computer was shown
    qint16 ScheduleLoaded = 0; // 1 while the sales schedule window is loaded
    qint16 ScheduleHeadersPrinted = 0; // 1 when the sales schedule printed its headings for the transaction
    qint16 StockSelectorDone = 0; // 1 after the stock selector's Done
    qint16 StockSelectorItemChosen = 0; // 1 after the stock selector's Select; shown by the sale-state print of 
    qint16 StockSelectorLeft = 0; // 1 after the stock selector's TouchScreen button; shown by that print
    qint16 CancelledInStockSelector = 0; // 1 after a transaction was cancelled while the stock selector was the sale screen
    qint16 ReturnViaSchedule = 0; // 1 when the stock selector must return through the sales schedule
    qint16 InventoryListMode = 0; // which list the inventory window shows (1 sorted, 4 supplier, 5 low stock, 6 specials, 13 reorder, ...
    qint16 TransactionOkPressed = 0; // 1 after the transaction details' OK; shown by the sale-state print of 

    // Price level
    QString CurrentPriceGroup; // price level in use, as the display text of language text 869 (A), 870 (B), 871 (C) or 740 (special)

    // Current item
    SaleItem CurrentItem; // the item the Price Computer shows next, as the sale screen found it
    QString PriceComputerQuantity; // the quantity text of the Price Computer
    double LastLinePrice = 0; // price of the last line entered
    double TaxRateCalc = 0; // tax percentage of the last line with a price, for the journal
    qint16 NisLineReady = 0; // 1 after the non-inventory form filled the current item
    qint16 NisCaller = 0; // who opened the non-inventory form: 1 a touch screen, 2 the Price Computer
    double Tax1Factor = 1; // price incl tax 1 / price excl tax of the line in the Price Computer (1 when it cannot be formed)
    double Tax2Factor = 1; // 1 + tax-2 rate / 100 of that line
    qint16 LowStockSoundOn = 1; // 1 while the low-stock sound is on (the Price Computer switches it)
    qint16 LowStockAlarmSounded = 0; // 1 once the low-stock sound played for the line in hand

    // Transaction identity
    // How many starts this run of the program has made (each zeroes the values here): what
    // was kept for a sale of an earlier start is read again.
    quint32 Starts = 0;
    qint32 CurrentRefNumber = 0; // reference number of the transaction in hand (from Global.RefNumber, or Global.N4 in job costing)
    qint32 RefNumberAllocated = 0; // 1 once the reference number of the transaction was taken
    qint16 RefNumberOnResume = 0; // 1 when the next Price Computer or sales-schedule activation takes the number of a resumed ...
    qint32 LastSummaryRefNumber = 0; // RefNumber of the last Summary record, as read by the last numbering or sales-schedule activation
    qint16 CurrentStn = 0; // number of the simultaneous transaction in hand (field STN of the open-sale lines)
    QString CurrentSimulDetail; // description of the simultaneous transaction in hand
    QVariant SaleCustomer; // customer number of the sale, empty for none
    qint16 TransactionKind = 0; // kind of the transaction: 1 sale (text 985), 2 invoice (text 1031), 4 job costing (text 681)
    qint16 JobCostingMode = 0; // 1 in job costing, 0 in sales
    qint16 TransactionOpen = 0; // 1 while a transaction has been resumed or has lines
    qint16 TransactionHasLines = 0; // 1 after the Price Computer accepted a line of the transaction
    qint16 TransactionCompleted = 0; // 1 after a transaction was completed, 0 after a line is accepted
    qint16 TransactionStored = 0; // 1 once the transaction was stored; stops a second storing
    qint16 RegeneratingTransaction = 0; // 1 while a stored transaction is regenerated
    qint16 ManualEntryBeforeRegenerate = 0; // 1 when Regenerate switched the sale screens from manual to automatic entry
    double RegenRefNumber = 0; // reference number of the stored transaction chosen for regeneration
    qint64 RegenSummaryRow = 0; // its Summary row: the stored sale itself, where numbers were stored twice
    QVariant RegenCustomerNo; // its customer number
    qint16 RegenSelectOpen = 0; // 1 while the Main Menu's transaction list is open
    QDateTime ReceiptSaleDate; // sale date printed on the receipt

    // Running totals of the transaction, written as each line is accepted
    double RunningTotal = 0; // running total of the transaction
    double RunningExclTax = 0; // running total excluding tax
    double RunningInclTax1 = 0; // running total including tax 1 only
    double RunningTax1 = 0; // RunningInclTax1 - RunningExclTax
    double RunningTax2 = 0; // RunningTotal - RunningInclTax1
    double RunningTaxTotal = 0; // RunningTotal - RunningExclTax
    double RunningInclTax2 = 0; // RunningExclTax + RunningTax2
    double ConvertedExclTax = 0; // ConversionRate x RunningExclTax
    double ConvertedTaxTotal = 0; // ConversionRate x RunningTaxTotal
    double ConvertedTotal = 0; // ConversionRate x RunningTotal
    double Tax1DiffTotal = 0; // sum of the lines' tax-1 differences
    double Tax2DiffTotal = 0; // sum of the lines' tax-2 differences
    double RunningProfit = 0; // sum of the lines' profits, to the 15 digits the general form keeps
    double Tax1ShareOfTax = 0; // share of tax 1 in a line's total tax (two-tax layout)
    double Tax2ShareOfTax = 0; // share of tax 2 in it
    double RoundedAmount1 = 0; // amount stored by StoreRoundedAmount1
    double RoundedAmount2 = 0; // amount stored by StoreRoundedAmount2

    // User, log-in and till
    QString CurrentUserName; // user logged in at the transaction manager
    qint16 LogInPending = 0; // 1 when the transaction manager must log a user in at its next OK; set by the start-up OK
    qint16 AdminPasswordEntered = 0; // 1 when the administrator-password prompt was answered
    qint16 LogInAfterTransaction = 0; // 1 when the transaction manager is shown after a completed or cancelled transaction
    qint16 LogInLineAccepted = 0; // 1 when the transaction manager accepted the pending line
    qint16 LogInPriceComputerPass = 0; // 1 while the Price Computer is passed through from the transaction manager
    qint16 ResumeToTouchScreen = 0; // 1 when a resumed transaction returns to the touch screen
    qint16 ResumedAtLogIn = 0; // 1 when the transaction manager resumed a transaction
    qint16 TemporaryEmptyAtLoad = 0; // 1 when the transaction manager found no open-sale line at its load
    qint16 InventoryLevelsWarned = 0; // 1 after the notice on unmaintained inventory levels was shown
    qint16 JobCostingNoticePending = 0; // 1 after the job-costing option was chosen, until the notice was shown
    qint16 MenuClosedToSaleScreen = 0; // 1 after the Main Menu was closed back to the sale screen
    qint16 ShowAllDetailsOn = 0; // 1 while "Show All Details" of the transaction manager is ticked
    qint16 TillShownThisSession = 0; // 1 once the first sale-screen activation of this run showed the till form
    qint16 TillRestorePending = 0; // 1 from that first activation until the till form restored its totals
    qint16 TillOpenedFromMenu = 0; // 1 when the Main Menu opened the till form
    qint16 RestoreTillAfterReceipt = 0; // 1 after a customer receipt was posted
    qint16 PrefsFromLogIn = 0; // 1 when the preference pages were opened from the transaction manager
    qint16 AutoBackupWaitDone = 0; // 0 when the transaction manager must wait for the automatic backup
    qint16 FullBackupOnExit = 0; // 1 during the orderly exit: the automatic backup copies every file

    // Guided help
    qint16 WizardActive = 0; // 1 while the guided help runs
    QString WizardTopic; // the guided-help topic chosen
    qint16 WizardStep = 0; // the step reached in the sale topic

    // Checkout
    qint16 PrintDestination = 0; // where the transaction prints: 0 off, 1 printer A, 2 printer B, 3 both, 4 roll printer
    qint16 TenderFilledIn = 0; // 1 once a tender amount was entered
    qint16 OpenTenderKeypad = 0; // 1 when the tender box must open the keypad at its focus
    qint16 DetailsFromScheduleDone = 0; // 1 after the sales schedule's Done
    qint16 TransDetailsOpen = 0; // 1 while the transaction details were opened from a sale screen
    qint16 TransDetailsFilled = 0; // 1 when the transaction details filled their tax fields
    qint16 TransCompleteShown = 0; // 1 after the Done confirmation was shown
    qint16 CustomTitlesSet = 0; // 1 after a title and footers were set for this transaction
    qint16 CustomerPrintDefault = 0; // 1 when a customer was handed to the transaction details with printing asked
    qint16 CustomerChosenForSale = 0; // 1 after the customer register handed a customer to the sale
    qint16 CustomerRegisterCancelled = 0; // 1 when the customer register was left by Cancel
    qint16 CustomerRegisterFromMenu = 0; // 1 when the Main Menu opened the customer register
    qint16 CustomerRegisterFromDetails = 0; // 1 while the customer register was opened from the transaction details
    qint16 DiscountFromDetails = 0; // 1 when the discount calculator was opened from the transaction details
    double CustomerStandardDiscount = 0; // the standard discount (%) of the customer handed to the sale; 0 once the discount calculator closes and after each sale
    qint16 CalculatorCaller = 0; // who opened the calculator: 1 touch screen, 17 transaction details, 55 Price Computer, 58 discount ...
    qint16 CalculatorTargetField = 0; // which box the calculator fills back
    qint16 KeypadCaller = 0; // who opened the keypad: 15 non-inventory form, 17 transaction details
    qint16 KeypadTargetField = 0; // which box the keypad fills
    qint16 SkipSelectOnFocus = 0; // 1 while entry boxes must not select their text on focus

    // Back office
    QString ReportDateStamp; // date and time text printed in report headings
    qint16 InventoryQueryActive = 0; // 1 after the inventory window ran a query
    qint16 InventoryFormActivated = 0; // 1 after the inventory window's one-time set-up
    qint16 GroupsEditorFromInventory = 0; // 1 while the group editor was opened from the inventory window
    qint16 CustomerReportToCanvas = 0; // 1 while the customer register draws on the report canvas
    qint16 SupplierReportToCanvas = 0; // 1 while the supplier register draws on the report canvas
    qint16 RegisterReportOverflow = 0; // 1 when a register report ran past PreviewPageBottom
    qint16 OrderFormOnPreview = 0; // 1 while the print preview shows the supplier order form
    qint16 PrefsFromPreview = 0; // 1 while the print-layout pages were opened from the print preview
    QString WrapText; // text printed word-wrapped by the order form
    qint16 WrapWidth = 0; // its line width in characters
    qint16 WrapLeft = 0; // its left position

    // Outside accounting hook
    qint16 SageOptionShown = 0; // 1 when the accounting-interface option was revealed at start-up
    qint16 SageEnabled = 0; // 1 when the accounting interface was chosen at Local or Remote
    qint16 SageAutoUpdate = 0; // switch of the outside accounting hook to post each transaction; 0 in this system
    qint16 SageStatusHidden = 0; // 0 only when the code word was typed at start-up; the transaction manager shows its accounting ...

    // Numeric entry guard
    QString DecimalEntryText; // text of the numeric box being typed in
    qint16 DecimalPointSeen = 0; // 1 when that text already holds the decimal symbol
    qint16 DecimalScanPos = 0; // position reached while scanning it

    // Group buttons: titles and palette colours of the 40 group buttons (index 0 = group 1).
    std::array<QString, 40> GroupTitles;
    std::array<QVariant, 40> GroupTextColours;
    std::array<QVariant, 40> GroupButtonColours;

    // Sets every value to its program-start value: 0, empty or no window, except
    // TwipsPerMm = OrderFormTwipsPerMm = 57, SpeedLevel = "0", AutoBackupWaitDone = 1 and
    // PriceComputerDelay = `priceComputerDelay` (the settings record's Global3.Group03).
    // StartFolder and AppTitle, taken just before, are kept; Starts counts one more.
    void SetGlobalVariablesToZero(double priceComputerDelay = 0);
};

} // namespace qv
