#include "core/data/Schema.h"

#include <QMap>

#include <utility>

// The settings record: five one-row tables of the station's own Prefs.db. Every field
// carries the name by which windows read it (`Settings::value("CurrencyPrefix")`). A
// setting that spans several fields names each of them by the setting's name followed by
// its number, 1 to n in the order the page lists them (`AutoDiscountThresholds3` is
// `DCDoll3`, `DefaultTax1Rates4` the Special rate `TaxDefS`); an across/down pair adds X
// or Y (`OrderFormDatePosX`). The initial values are the values a new data folder holds.

namespace qv {

namespace {

using Positions = QMap<int, int>; // column -> millimetres; every other column 0

// Fields `prefix`1..`count` (with `suffix`), typed by `make`, setting `setting`1..`count`.
template<class Make>
void addSeries(QList<FieldDef>& fields, const QString& prefix, const QString& suffix, int count,
               const QString& setting, const QList<QVariant>& initials, Make make)
{
    for (int i = 1; i <= count; ++i) {
        const QVariant initial = i <= initials.size() ? initials.at(i - 1) : QVariant();
        fields << make(prefix + QString::number(i) + suffix, initial,
                       setting.isEmpty() ? QString() : setting + QString::number(i));
    }
}

// One report column layout of 24 whole-millimetre positions; a new file holds the
// layout editor's default positions, so that a new installation prints its reports.
void addLayout(QList<FieldDef>& fields, const QString& prefix, const QString& suffix, const QString& setting,
               const Positions& defaults)
{
    for (int k = 1; k <= 24; ++k)
        fields << integer(prefix + QString::number(k) + suffix, defaults.value(k, 0), setting + QString::number(k));
}

QList<QVariant> reals(std::initializer_list<double> values)
{
    QList<QVariant> out;
    for (double v : values)
        out << v;
    return out;
}

QList<QVariant> repeated(const QVariant& v, int count)
{
    return QList<QVariant>(count, v);
}

TableDef global3()
{
    TableDef t;
    t.file = DataFile::Prefs;
    t.name = QStringLiteral("Global3");
    t.singleRow = true;
    QList<FieldDef>& f = t.fields;

    // General page: security. The log-in mode is an option group stored as three flags
    // of which exactly one is set; a new installation has no users, so free access.
    f << yesNo(QStringLiteral("Sec4"), 0, QStringLiteral("AccessModePassword"))
      << yesNo(QStringLiteral("Sec5"), 0, QStringLiteral("AccessModeUserName"))
      << yesNo(QStringLiteral("Sec6"), 1, QStringLiteral("AccessModeFree"))
      << yesNo(QStringLiteral("DelTotals"), 0, QStringLiteral("ForceLoginEachTransaction"))
      // The summary-trash guard has a field of its own: sharing DelTotals made ticking
      // one guard switch on the forced log-in, and the reverse.
      << yesNo(QStringLiteral("DelSummary"), 0, QStringLiteral("RestrictSummaryTrash"))
      << yesNo(QStringLiteral("TillAccess"), 0, QStringLiteral("RestrictTillAccess"))
      << yesNo(QStringLiteral("UserSetup"), 0, QStringLiteral("RestrictUserSetup"))
      << yesNo(QStringLiteral("StockDB"), 0, QStringLiteral("RestrictInventory"))
      << yesNo(QStringLiteral("DelSales"), 0, QStringLiteral("RestrictSalesTrash"))
      << yesNo(QStringLiteral("YN3"), 0, QStringLiteral("RestrictPriceChanging"))
      << yesNo(QStringLiteral("YN17"), 0, QStringLiteral("RestrictDatabaseEditor"))
      << yesNo(QStringLiteral("YN16"), 0, QStringLiteral("RequireAccessPassword"))
      // Passwords are salted hashes; empty means none set.
      << text(QStringLiteral("AdminPW"), {}, QStringLiteral("AdminPassword"))
      << text(QStringLiteral("BootPW"), {}, QStringLiteral("AccessPassword"))
      << text(QStringLiteral("Group21"), {}, QStringLiteral("NetworkPassword"))
      // The start-up window's hidden-mode code word; it only reveals the accounting option.
      << text(QStringLiteral("CodeWord"), QStringLiteral("VURN"), QStringLiteral("HiddenModeCodeWord"))
      // Invoices and till.
      << yesNo(QStringLiteral("YN15"), 0, QStringLiteral("InvoiceNeedsCustomer"))
      << yesNo(QStringLiteral("RestBal"), 0, QStringLiteral("RestoreTillAtStart"))
      // Speed, delay, backup, fonts.
      << text(QStringLiteral("SpeedControl"), {}, QStringLiteral("SpeedControlLevel"))
      << text(QStringLiteral("Group03"), QStringLiteral("0"), QStringLiteral("PriceComputerDelayMs"))
      << real(QStringLiteral("N14"), 0, QStringLiteral("AutoBackupMinutes"))
      << text(QStringLiteral("Group18"), QStringLiteral("Arial Narrow"), QStringLiteral("TouchFontName"))
      << yesNo(QStringLiteral("AutoGrid"), 0, QStringLiteral("AutoShowGrid"))
      << text(QStringLiteral("Group02"), QStringLiteral("8"), QStringLiteral("GroupButtonFontSize"))
      << text(QStringLiteral("Group01"), QStringLiteral("10"), QStringLiteral("ItemButtonFontSize"))
      // Defaults of new inventory items.
      << real(QStringLiteral("MinStockDef"), 66, QStringLiteral("DefaultMinStock"))
      << real(QStringLiteral("ReorderDef"), 66, QStringLiteral("DefaultReorderLevel"))
      << real(QStringLiteral("ProfitDef"), 66, QStringLiteral("DefaultProfitPercent"))
      << real(QStringLiteral("TaxDef"), 12, QStringLiteral("DefaultTax1Rates1"))
      << real(QStringLiteral("TaxDefB"), 12, QStringLiteral("DefaultTax1Rates2"))
      << real(QStringLiteral("TaxDefC"), 12, QStringLiteral("DefaultTax1Rates3"))
      << real(QStringLiteral("TaxDefS"), 12, QStringLiteral("DefaultTax1Rates4"))
      << real(QStringLiteral("Tax2Def"), 0, QStringLiteral("DefaultTax2Rates1"))
      << real(QStringLiteral("Tax2DefB"), 0, QStringLiteral("DefaultTax2Rates2"))
      << real(QStringLiteral("Tax2DefC"), 0, QStringLiteral("DefaultTax2Rates3"))
      << real(QStringLiteral("Tax2DefS"), 0, QStringLiteral("DefaultTax2Rates4"));
    addSeries(f, QStringLiteral("PriceB"), {}, 5, QStringLiteral("AutoPriceMarginsB"), reals({0, 5, 10, 15, 20}), real);
    addSeries(f, QStringLiteral("PriceC"), {}, 5, QStringLiteral("AutoPriceMarginsC"), reals({0, 10, 20, 30, 40}), real);
    addSeries(f, QStringLiteral("PriceS"), {}, 5, QStringLiteral("AutoPriceMarginsSpecial"), reals({0, 10, 20, 30, 40}),
              real);
    f << yesNo(QStringLiteral("DefaultAutoFill"), 0, QStringLiteral("AutoPriceByDefault"))
      << yesNo(QStringLiteral("StockPriceEntry"), 0, QStringLiteral("EnterSellingPriceAsPrice"))
      << yesNo(QStringLiteral("InclTaxInPrice"), 0, QStringLiteral("PriceIncludesTaxByDefault"))
      << yesNo(QStringLiteral("StockCon1"), 0, QStringLiteral("InventoryLevelsOn"));

    // POS settings page: EFTPOS and cash drawer. Ports are numbers; which device a number
    // stands for is the serial layer's business.
    f << yesNo(QStringLiteral("EFTPOS"), 0, QStringLiteral("SendToEftpos"))
      << real(QStringLiteral("CommPort"), 1, QStringLiteral("EftposPort"))
      << text(QStringLiteral("CommSet"), QStringLiteral("9600,N,8,1"), QStringLiteral("EftposPortSettings"))
      << yesNo(QStringLiteral("Drawer"), 0, QStringLiteral("DrawerDriverOrSerial"))
      << yesNo(QStringLiteral("YN8"), 0, QStringLiteral("DrawerOnPrinter"))
      << yesNo(QStringLiteral("KickWithoutPrint"), 0, QStringLiteral("KickDrawerWithoutPrint"))
      << text(QStringLiteral("Group08"), QStringLiteral("control"), QStringLiteral("DrawerControlFont"))
      << text(QStringLiteral("DCommSet"), QStringLiteral("9600,N,8,1"), QStringLiteral("DrawerPortSettings"))
      << real(QStringLiteral("DCommPort"), 2, QStringLiteral("DrawerPort"))
      << text(QStringLiteral("DOpening"), QStringLiteral("8"), QStringLiteral("DrawerOpeningChar"))
      << text(QStringLiteral("DrawerASCII"), {}, QStringLiteral("DrawerCharType"))
      << text(QStringLiteral("Group10"), QStringLiteral("1"), QStringLiteral("DrawerPulses"))
      // A drawer on the receipt printer: its bytes go raw to the queue through this
      // command (the receipt printer's queue when none is named).
      << text(QStringLiteral("DrawerCommand"), QStringLiteral("lp"), QStringLiteral("DrawerPrintCommand"))
      << text(QStringLiteral("DrawerQueue"), {}, QStringLiteral("DrawerPrintQueue"));
    // Cash rounding: an option group of four flags; a new file rounds nothing.
    f << yesNo(QStringLiteral("Round1"), 0, QStringLiteral("CashRoundingUp"))
      << yesNo(QStringLiteral("Round2"), 0, QStringLiteral("CashRoundingDown"))
      << yesNo(QStringLiteral("Round3"), 1, QStringLiteral("CashRoundingOff"))
      << yesNo(QStringLiteral("Round4"), 0, QStringLiteral("CashRoundingNearest"))
      << real(QStringLiteral("RoundDoll"), 0, QStringLiteral("CashRoundingUnit"))
      // YN9 is the multi-user interlock switch only; the checkout display option has its
      // own field, so that neither switches the other.
      << yesNo(QStringLiteral("YN9"), 0, QStringLiteral("MultiUserInterlockOn"))
      << yesNo(QStringLiteral("ShowOwingRounded"), 0, QStringLiteral("AlwaysShowOwingRounded"))
      << real(QStringLiteral("Fee"), 0, QStringLiteral("DefaultChequeFee"))
      << yesNo(QStringLiteral("DCYN"), 0, QStringLiteral("AutoDiscountsOn"));
    addSeries(f, QStringLiteral("DCDoll"), {}, 5, QStringLiteral("AutoDiscountThresholds"), repeated(0.0, 5), real);
    addSeries(f, QStringLiteral("DCPerc"), {}, 5, QStringLiteral("AutoDiscountPercents"), repeated(0.0, 5), real);
    // Touch screens, start-up, language, item numbers, sort order.
    f << yesNo(QStringLiteral("YN19"), 0, QStringLiteral("UseLargeButtons"))
      << yesNo(QStringLiteral("YN18"), 0, QStringLiteral("AllowColourButtons"))
      << text(QStringLiteral("Group12"), {}, QStringLiteral("StartupMode"))
      << text(QStringLiteral("Group07"), QStringLiteral("English Default"), QStringLiteral("LanguageName"))
      << yesNo(QStringLiteral("YN1"), 0, QStringLiteral("ShowInventoryNumbers"))
      << yesNo(QStringLiteral("YN2"), 1, QStringLiteral("ShowBarcodeNumbers"))
      << text(QStringLiteral("TSSortOrder"), QStringLiteral("Item"), QStringLiteral("TouchItemSortField"))
      << text(QStringLiteral("TSSortOrient"), QStringLiteral("ASC"), QStringLiteral("TouchItemSortDirection"))
      << text(QStringLiteral("StockLoad"), {}, QStringLiteral("SelectorLoadField"))
      << real(QStringLiteral("FloorLimit"), 0, QStringLiteral("CardFloorLimit"))
      << yesNo(QStringLiteral("YN11"), 0, QStringLiteral("QuickSell"))
      // Money formats and symbols.
      << text(QStringLiteral("Cheque"), QStringLiteral("Cheque"), QStringLiteral("ChequeWord"))
      << text(QStringLiteral("Currency"), QStringLiteral("$"), QStringLiteral("CurrencyPrefix"))
      << text(QStringLiteral("Group04"), QStringLiteral("0.00"), QStringLiteral("NormalCurrencyFormat"))
      << text(QStringLiteral("Group15"), QStringLiteral("0.00"), QStringLiteral("AlternativeCurrencyFormat"))
      << text(QStringLiteral("DecimalType"), QStringLiteral("."), QStringLiteral("DecimalSymbol"));

    // Printing 1 page: roll prints, destinations, general font, letterhead space.
    f << yesNo(QStringLiteral("YN10"), 0, QStringLiteral("RollDiscountFormat"))
      << yesNo(QStringLiteral("AutoAdvance"), 0, QStringLiteral("RollTotalsInclTax"))
      << text(QStringLiteral("TaxIndicator"), {}, QStringLiteral("TaxedItemMarker"))
      << real(QStringLiteral("RollSize"), 0, QStringLiteral("RollFontSize"))
      << text(QStringLiteral("Group14"), {}, QStringLiteral("RollAdvanceRows"))
      << text(QStringLiteral("T2"), QStringLiteral("Arial"), QStringLiteral("RollFontName"))
      << yesNo(QStringLiteral("YN12"), 0, QStringLiteral("OrderPrintPrices"))
      << yesNo(QStringLiteral("YN14"), 0, QStringLiteral("OrderToRollPrinter"))
      << yesNo(QStringLiteral("RollDefault"), 0, QStringLiteral("CashSaleToRollPrinter"))
      << yesNo(QStringLiteral("InvToRoll"), 0, QStringLiteral("InvoiceToRollPrinter"))
      << text(QStringLiteral("Group09"), QStringLiteral("Arial"), QStringLiteral("GeneralPrintFontName"))
      << yesNo(QStringLiteral("DefPrint"), 0, QStringLiteral("PrintByDefault"))
      << yesNo(QStringLiteral("YN20"), 0, QStringLiteral("SalesPrintingOn"))
      << yesNo(QStringLiteral("YN5"), 0, QStringLiteral("PrintCurrencyConversion"))
      << yesNo(QStringLiteral("YN6"), 0, QStringLiteral("AddConversionFormula"))
      << integer(QStringLiteral("CustTwips"), 50, QStringLiteral("LetterheadSpaceMm"))
      << yesNo(QStringLiteral("InwardsGoodsOn"), 0, QStringLiteral("InwardsGoodsLayout"));

    // Printing 2 page: titles, footers, company block, taxes, printer indexes.
    f << text(QStringLiteral("PrintTitle1"), QStringLiteral("CASH SALE"), QStringLiteral("CashSaleTitle"))
      << text(QStringLiteral("PrintTitle2"), QStringLiteral("INVOICE"), QStringLiteral("ChargeTitle"))
      << text(QStringLiteral("PrintTitle3"), QStringLiteral("INVOICE RECEIPT"), QStringLiteral("ReceiptingTitle"))
      << text(QStringLiteral("PrintTitle4"), QStringLiteral("QUOTATION"), QStringLiteral("JobCostingTitle"))
      << text(QStringLiteral("Footer1"), QStringLiteral("Received with thanks."), QStringLiteral("CashSaleFooter"))
      << text(QStringLiteral("Footer2"), QStringLiteral("Payment to be made within 28 days of Invoice."),
              QStringLiteral("ChargeFooter"))
      << text(QStringLiteral("Footer3"), QStringLiteral("Thank you for your custom. Please call again."),
              QStringLiteral("CommonFooter1"))
      << text(QStringLiteral("Footer4"), QStringLiteral("Refer accompanying Quotation for further information."),
              QStringLiteral("JobCostingFooter"))
      << text(QStringLiteral("Footer5"), QStringLiteral("EURO values for Information Only."),
              QStringLiteral("CommonFooter2"))
      << text(QStringLiteral("IRDNo"), {}, QStringLiteral("CompanyTaxNumber"))
      << text(QStringLiteral("Merchant"), {}, QStringLiteral("MerchantNumber"))
      << text(QStringLiteral("CoyName"), {}, QStringLiteral("CompanyName"))
      << text(QStringLiteral("Address1"), {}, QStringLiteral("CompanyAddress1"))
      << text(QStringLiteral("Address2"), {}, QStringLiteral("CompanyAddress2"))
      << text(QStringLiteral("CityState"), {}, QStringLiteral("CompanyCityState"))
      << text(QStringLiteral("PhoneNo"), {}, QStringLiteral("CompanyPhone"))
      << text(QStringLiteral("FaxNo"), {}, QStringLiteral("CompanyFax"))
      << yesNo(QStringLiteral("CoyCheck"), 0, QStringLiteral("PrintCompanyDetails"))
      // A tax name is never stored empty: an emptied box takes these names at once.
      << text(QStringLiteral("Group05"), QStringLiteral("GST"), QStringLiteral("Tax1Name"))
      << text(QStringLiteral("Group06"), QStringLiteral("VAT"), QStringLiteral("Tax2Name"))
      << yesNo(QStringLiteral("YN4"), 0, QStringLiteral("UseSecondTax"))
      << real(QStringLiteral("A4Index"), 0, QStringLiteral("A4PrinterIndexA"))
      << real(QStringLiteral("A4Index2"), 0, QStringLiteral("A4PrinterIndexB"))
      << real(QStringLiteral("RollIndex"), 1, QStringLiteral("RollPrinterIndexA"))
      << real(QStringLiteral("RollIndex2"), 1, QStringLiteral("RollPrinterIndexB"))
      // The printer each number named when it last printed ("number|queue"), so that a
      // printer added or removed before it does not send the prints elsewhere.
      << text(QStringLiteral("A4Name"), {}, QStringLiteral("A4PrinterNameA"))
      << text(QStringLiteral("A4Name2"), {}, QStringLiteral("A4PrinterNameB"))
      << text(QStringLiteral("RollName"), {}, QStringLiteral("RollPrinterNameA"))
      << text(QStringLiteral("RollName2"), {}, QStringLiteral("RollPrinterNameB"));

    // Transaction Details keeps these between transactions.
    f << text(QStringLiteral("NumbPrint"), {}, QStringLiteral("PrintCopies"))
      << yesNo(QStringLiteral("PrintTax"), 0, QStringLiteral("TaxToggleOn"))
      << yesNo(QStringLiteral("Despatched"), 0, QStringLiteral("DespatchedFlag"))
      << yesNo(QStringLiteral("AskToContinue"), 0, QStringLiteral("AskBeforeCompleting"))
      << text(QStringLiteral("F17Other"), {}, QStringLiteral("OtherTenderCaption"))
      // Auto/Man entry mode of the sale screens.
      << yesNo(QStringLiteral("AutoBarCode"), 0, QStringLiteral("AutoEntryMode"));

    // Inventory window's own settings.
    f << yesNo(QStringLiteral("YN7"), 0, QStringLiteral("AutoStockNumber"));
    addSeries(f, QStringLiteral("UserDef"), {}, 5, QStringLiteral("ItemUserFieldTitles"), {}, text);
    f << yesNo(QStringLiteral("CountStock"), 0, QStringLiteral("InventoryCountRecords"))
      << yesNo(QStringLiteral("ColumnTotalsOn"), 0, QStringLiteral("InventoryColumnTotals"));
    // Registers: titles of the user-defined fields.
    addSeries(f, QStringLiteral("CustUserDef"), {}, 5, QStringLiteral("CustomerUserFieldTitles"), {}, text);
    addSeries(f, QStringLiteral("SuppUserDef"), {}, 5, QStringLiteral("SupplierUserFieldTitles"), {}, text);

    // Running till figures (money). They are figures, not settings, so they carry no
    // setting name; a till clear writes 0 to each.
    for (const char* name : {"StartBalance", "AddWith", "Turnover", "TillBalance"})
        f << real(QLatin1String(name), 0.0);
    addSeries(f, QStringLiteral("N"), {}, 7, {}, repeated(0.0, 7), real);
    return t;
}

TableDef local()
{
    TableDef t;
    t.file = DataFile::Prefs;
    t.name = QStringLiteral("Local");
    t.singleRow = true;
    const QString access = QStringLiteral("Access 2000;");
    // Folders are left empty: a remote folder is a mount point the station names itself.
    t.fields
        << yesNo(QStringLiteral("LocalNetwork"), 0, QStringLiteral("RemotePathsOn"))
        << yesNo(QStringLiteral("InventoryNetwork"), 0, QStringLiteral("RemoteInventoryOn"))
        << text(QStringLiteral("InventoryLocation"), {}, QStringLiteral("RemoteInventoryFolder"))
        << text(QStringLiteral("InventoryConnect"), access, QStringLiteral("InventoryConnectString"))
        << text(QStringLiteral("InventoryName"), canonicalFileName(DataFile::Stock), QStringLiteral("InventoryDatabaseName"))
        << text(QStringLiteral("InventoryTable"), QStringLiteral("Inventory"), QStringLiteral("InventoryTableName"))
        << yesNo(QStringLiteral("CustomerNetwork"), 0, QStringLiteral("RemoteCustomersOn"))
        << text(QStringLiteral("CustomerLocation"), {}, QStringLiteral("RemoteCustomerFolder"))
        << text(QStringLiteral("CustomerConnect"), access, QStringLiteral("CustomerConnectString"))
        << text(QStringLiteral("CustomerName"), canonicalFileName(DataFile::Customer),
                QStringLiteral("CustomerDatabaseName"))
        << text(QStringLiteral("CustomerTable"), QStringLiteral("Customers"), QStringLiteral("CustomerTableName"))
        << yesNo(QStringLiteral("YN3"), 0, QStringLiteral("RemoteSuppliersOn"))
        << text(QStringLiteral("T1"), {}, QStringLiteral("RemoteSupplierFolder"))
        << text(QStringLiteral("T2"), access, QStringLiteral("SupplierConnectString"))
        << text(QStringLiteral("T3"), canonicalFileName(DataFile::Customer), QStringLiteral("SupplierDatabaseName"))
        << text(QStringLiteral("T4"), QStringLiteral("Suppliers"), QStringLiteral("SupplierTableName"))
        << yesNo(QStringLiteral("YN6"), 0, QStringLiteral("RemoteSalesOn"))
        << text(QStringLiteral("SalesRecordsLocation"), {}, QStringLiteral("RemoteSalesFolder"))
        << yesNo(QStringLiteral("GlobalNetwork"), 0, QStringLiteral("RemotePrefsOn"))
        << text(QStringLiteral("GlobalLocation"), {}, QStringLiteral("RemotePrefsFolder"))
        << yesNo(QStringLiteral("LanguagesOn"), 0, QStringLiteral("RemoteLanguagesOn"))
        << yesNo(QStringLiteral("RemoteSageOn"), 0, QStringLiteral("SageLinkOn"))
        << text(QStringLiteral("RemoteSagePath"), {}, QStringLiteral("SageDataPath"))
        << yesNo(QStringLiteral("YN2"), 0, QStringLiteral("RegenerateFromRemotePath"))
        << text(QStringLiteral("T6"), QStringLiteral("A:\\"), QStringLiteral("RegeneratePath"))
        << yesNo(QStringLiteral("YN7"), 0, QStringLiteral("MultiUserTransactions"))
        << text(QStringLiteral("T5"), {}, QStringLiteral("StationPriceGroup"))
        << yesNo(QStringLiteral("YN8"), 0, QStringLiteral("ColourTouchScreenOn"))
        << yesNo(QStringLiteral("YN10"), 0, QStringLiteral("AutoTransManagerOn"))
        // The shop's database server, where the shared tables are when Remote is chosen
        // with it ticked. No password: the server's own means let the station in.
        << yesNo(QStringLiteral("ServerNetwork"), 0, QStringLiteral("RemoteServerOn"))
        << text(QStringLiteral("ServerHost"), {}, QStringLiteral("DatabaseServerHost"))
        << integer(QStringLiteral("ServerPort"), 5432, QStringLiteral("DatabaseServerPort"))
        << text(QStringLiteral("ServerDatabase"), {}, QStringLiteral("DatabaseServerName"))
        << text(QStringLiteral("ServerUser"), {}, QStringLiteral("DatabaseServerUser"))
        // The shop whose server database this station last joined.
        << text(QStringLiteral("ServerShop"), {}, QStringLiteral("ServerShopIdentity"));
    return t;
}

TableDef printSettings()
{
    TableDef t;
    t.file = DataFile::Prefs;
    t.name = QStringLiteral("PrintSettings");
    t.singleRow = true;
    QList<FieldDef>& f = t.fields;
    f << integer(QStringLiteral("LHHeader"), 9, QStringLiteral("A4LeftMarginMm"))
      << integer(QStringLiteral("RHHeader"), 150, QStringLiteral("A4RightHeaderMm"))
      << integer(QStringLiteral("SPrintSize"), 9, QStringLiteral("ScreenPrintFontSize"))
      << integer(QStringLiteral("PPrintSize"), 9, QStringLiteral("PrinterFontSize"))
      // Written once per run from the screen width; 1 until then.
      << real(QStringLiteral("PrintMult"), 1, QStringLiteral("ScreenLayoutScale"))
      << yesNo(QStringLiteral("EURO"), 0, QStringLiteral("EuroPrinting"));
    // Roll-receipt columns, in field order; whole millimetres, 0 = not printed. A new
    // file prints on an 80 mm roll (72 mm printable): the item from the left margin, the
    // quantity, price, discount and total ending at 34, 47, 58 and 71 mm. The number, the
    // unit and the converted columns are not printed until they are set.
    const std::pair<const char*, int> roll[] = {{"RollItemColumnMm", 2},      {"RollQtyColumnMm", 34},
                                                {"RollPriceColumnMm", 47},    {"RollTotalColumnMm", 71},
                                                {"RollEuroPriceColumnMm", 0}, {"RollEuroTotalColumnMm", 0},
                                                {"RollNumberColumnMm", 0},    {"RollLeftMarginMm", 2},
                                                {"RollUnitColumnMm", 0},      {"RollDiscountColumnMm", 58}};
    for (int i = 0; i < 10; ++i)
        f << integer(QStringLiteral("Twips%1").arg(i + 1), roll[i].second, QLatin1String(roll[i].first));
    // Report column layouts (two-tax set for Sales, the plain Stock variant).
    addLayout(f, QStringLiteral("SSales"), {}, QStringLiteral("ScreenSalesColumns"),
              {{1, 8}, {2, 35}, {3, 70}, {4, 87}, {12, 114}, {15, 131}, {18, 149}});
    // The sales reports give the stock number room for 13 digits (a shop that numbers its
    // stock by the barcode) before the item name.
    addLayout(f, QStringLiteral("SDay"), {}, QStringLiteral("ScreenSalesReportColumns"),
              {{1, 8}, {2, 33}, {3, 44}, {4, 64}, {5, 84}, {6, 117}, {10, 131}, {11, 150}});
    addLayout(f, QStringLiteral("SSum"), {}, QStringLiteral("ScreenSummaryReportColumns"),
              {{1, 8}, {2, 33}, {3, 54}, {4, 70}, {5, 87}, {8, 140}, {11, 122}, {22, 149}, {23, 105}});
    addLayout(f, QStringLiteral("SStock"), {}, QStringLiteral("ScreenStockColumns"),
              {{2, 8}, {3, 26}, {4, 70}, {10, 96}, {11, 114}, {13, 131}, {18, 149}});
    addLayout(f, QStringLiteral("PSales"), {}, QStringLiteral("PrinterSalesColumns"),
              {{1, 8}, {2, 43}, {3, 87}, {4, 105}, {12, 131}, {15, 157}, {18, 184}});
    addLayout(f, QStringLiteral("PDay"), {}, QStringLiteral("PrinterSalesReportColumns"),
              {{1, 8}, {2, 40}, {3, 53}, {4, 78}, {5, 105}, {6, 145}, {10, 162}, {11, 185}});
    addLayout(f, QStringLiteral("PSum"), {}, QStringLiteral("PrinterSummaryReportColumns"),
              {{1, 8}, {2, 40}, {3, 64}, {4, 80}, {5, 96}, {8, 149}, {11, 131}, {22, 157}, {23, 114}});
    addLayout(f, QStringLiteral("PStock"), {}, QStringLiteral("PrinterStockColumns"),
              {{2, 8}, {3, 26}, {4, 70}, {10, 105}, {11, 122}, {13, 149}, {18, 175}});
    // Set once the positions are millimetres (a new file is; the conversion from twips
    // sets it), so that the conversion is never offered a second time.
    f << yesNo(QStringLiteral("PositionsInMm"), 1, QStringLiteral("PrintPositionsInMm"));
    return t;
}

TableDef printSettings2()
{
    TableDef t;
    t.file = DataFile::Prefs;
    t.name = QStringLiteral("PrintSettings2");
    t.singleRow = true;
    // The Inwards Goods variant of the Stock layouts; columns 12 to 15 belong to the row
    // but no layout uses them.
    addLayout(t.fields, QStringLiteral("SStock"), QStringLiteral("ig"), QStringLiteral("ScreenInwardsGoodsColumns"),
              {{1, 8}, {2, 33}, {3, 44}, {4, 66}, {5, 87}, {10, 100}, {11, 122}, {16, 140}, {18, 157}});
    addLayout(t.fields, QStringLiteral("PStock"), QStringLiteral("ig"), QStringLiteral("PrinterInwardsGoodsColumns"),
              {{1, 8}, {2, 40}, {3, 54}, {4, 80}, {5, 106}, {10, 122}, {11, 150}, {16, 166}, {18, 184}});
    return t;
}

TableDef printSettings3()
{
    TableDef t;
    t.file = DataFile::Prefs;
    t.name = QStringLiteral("PrintSettings3");
    t.singleRow = true;
    QList<FieldDef>& f = t.fields;
    // The supplier order form on an A4 sheet (210 x 297 mm), in whole millimetres from the
    // top left corner; 0 = not printed. The shipped form: supplier block top left, order
    // details top right, item lines from 100 mm down to 240 mm, totals below them.
    auto pair = [&f](const QString& field, const QString& setting, int x, int y) {
        f << integer(field + QLatin1Char('X'), x, setting + QLatin1Char('X'))
          << integer(field + QLatin1Char('Y'), y, setting + QLatin1Char('Y'));
    };
    pair(QStringLiteral("SNumber"), QStringLiteral("OrderFormSupplierNumberPos"), 15, 20);
    pair(QStringLiteral("SCompany"), QStringLiteral("OrderFormSupplierCompanyPos"), 15, 27);
    pair(QStringLiteral("SName"), QStringLiteral("OrderFormSupplierContactPos"), 15, 34);
    pair(QStringLiteral("SAddress1"), QStringLiteral("OrderFormSupplierAddress1Pos"), 15, 41);
    pair(QStringLiteral("SAddress2"), QStringLiteral("OrderFormSupplierAddress2Pos"), 15, 48);
    pair(QStringLiteral("SCity"), QStringLiteral("OrderFormSupplierCityPos"), 15, 55);
    pair(QStringLiteral("SStateZip"), QStringLiteral("OrderFormSupplierStateZipPos"), 15, 62);
    pair(QStringLiteral("SPhone"), QStringLiteral("OrderFormSupplierPhonePos"), 15, 69);
    pair(QStringLiteral("SFax"), QStringLiteral("OrderFormSupplierFaxPos"), 15, 76);
    pair(QStringLiteral("SEmail"), QStringLiteral("OrderFormSupplierEmailPos"), 15, 83);
    addSeries(f, QStringLiteral("SUD"), QStringLiteral("X"), 5, QStringLiteral("OrderFormSupplierUserDefPosX"),
              repeated(0, 5), integer);
    addSeries(f, QStringLiteral("SUD"), QStringLiteral("Y"), 5, QStringLiteral("OrderFormSupplierUserDefPosY"),
              repeated(0, 5), integer);
    pair(QStringLiteral("SNotes"), QStringLiteral("OrderFormSupplierNotesPos"), 0, 0);

    f << integer(QStringLiteral("BarcodeNoX"), 10, QStringLiteral("OrderFormBarcodeColumnX"))
      << integer(QStringLiteral("StockNoX"), 0, QStringLiteral("OrderFormStockNoColumnX"))
      << integer(QStringLiteral("ItemNameX"), 40, QStringLiteral("OrderFormItemColumnX"))
      << integer(QStringLiteral("ScriptX"), 0, QStringLiteral("OrderFormScriptColumnX"))
      << integer(QStringLiteral("CategoryX"), 0, QStringLiteral("OrderFormCategoryColumnX"))
      << integer(QStringLiteral("UnitX"), 0, QStringLiteral("OrderFormUnitColumnX"))
      << integer(QStringLiteral("QuantityOrderedX"), 100, QStringLiteral("OrderFormQuantityColumnX"))
      << integer(QStringLiteral("PricePerUnitX"), 115, QStringLiteral("OrderFormPriceColumnX"))
      << integer(QStringLiteral("TaxPerUnitX"), 135, QStringLiteral("OrderFormTaxColumnX"));
    addSeries(f, QStringLiteral("UD"), QStringLiteral("X"), 5, QStringLiteral("OrderFormItemUserDefColumnsX"),
              repeated(0, 5), integer);
    f << integer(QStringLiteral("PPUInclTaxX"), 155, QStringLiteral("OrderFormPriceInclTaxColumnX"))
      << integer(QStringLiteral("SubTotInclTaxX"), 178, QStringLiteral("OrderFormSubtotalColumnX"))
      << integer(QStringLiteral("NotesX"), 0, QStringLiteral("OrderFormNotesColumnX"))
      << integer(QStringLiteral("FirstItemY"), 100, QStringLiteral("OrderFormFirstItemY"))
      // The sheet ends where a line reaches this; 0 would continue every order for ever.
      << integer(QStringLiteral("LastItemY"), 240, QStringLiteral("OrderFormLastItemY"));

    pair(QStringLiteral("Date"), QStringLiteral("OrderFormDatePos"), 140, 20);
    pair(QStringLiteral("OrderNo"), QStringLiteral("OrderFormNumberPos"), 140, 27);
    pair(QStringLiteral("OrderedBy"), QStringLiteral("OrderFormOrderedByPos"), 140, 34);
    pair(QStringLiteral("ReqdDate"), QStringLiteral("OrderFormRequiredDatePos"), 140, 41);
    pair(QStringLiteral("MoreNotes"), QStringLiteral("OrderFormMoreNotesPos"), 15, 250);
    f << integer(QStringLiteral("DeliveryHandlingY"), 250, QStringLiteral("OrderFormDeliveryHandlingY"))
      << integer(QStringLiteral("TotalPriceInclTaxY"), 258, QStringLiteral("OrderFormTotalInclTaxY"))
      << integer(QStringLiteral("TotalTaxY"), 266, QStringLiteral("OrderFormTotalTaxY"))
      << integer(QStringLiteral("ScriptWrap"), 40, QStringLiteral("OrderFormScriptWrap"))
      << integer(QStringLiteral("NotesWrap"), 50, QStringLiteral("OrderFormNotesWrap"))
      << yesNo(QStringLiteral("YN1"), 0, QStringLiteral("OrderFormUnselectItems"))
      << yesNo(QStringLiteral("YN2"), 0, QStringLiteral("OrderFormRetainEntries"));
    return t;
}

} // namespace

void declareSettingsTables(Schema& schema)
{
    schema.add(global3());
    schema.add(local());
    schema.add(printSettings());
    schema.add(printSettings2());
    schema.add(printSettings3());
}

} // namespace qv
