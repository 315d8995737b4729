#include "core/data/Schema.h"

namespace qv {

namespace {

// The fields the customer and supplier registers share; `numberField` is the account
// number (`CustNo` or `SupplierNo`). Every field that the find list offers is compared
// without regard to case, as the register's finds and sorts expect. Amounts start at 0
// so that a record stored without them still sums and prints as 0.
QList<FieldDef> registerFields(const QString& numberField)
{
    return {
        keyText(numberField),
        integer(QStringLiteral("N10")),
        keyText(QStringLiteral("Surname")),
        keyText(QStringLiteral("Company")),
        text(QStringLiteral("MrMrs")),
        keyText(QStringLiteral("Address1")),
        keyText(QStringLiteral("Address2")),
        keyText(QStringLiteral("City")),
        keyText(QStringLiteral("State")),
        keyText(QStringLiteral("Phone")),
        keyText(QStringLiteral("Fax")),
        real(QStringLiteral("NormalDC"), 0.0),
        real(QStringLiteral("N9"), 0.0),
        keyText(QStringLiteral("PriceGroup")),
        real(QStringLiteral("Balance"), 0.0),
        text(QStringLiteral("Notes")),
        text(QStringLiteral("UserDef1A")),
        text(QStringLiteral("UserDef2A")),
        text(QStringLiteral("UserDef3A")),
        text(QStringLiteral("UserDef4A")),
        text(QStringLiteral("UserDef5A")),
        yesNo(QStringLiteral("YN4"), false),
    };
}

// One posting to an account. Amounts are doubles that start at 0 (a receipt leaves
// `Invoice` and the reference number unset, a charged sale leaves `Received` unset), and
// `Layby` starts false; an account's balance is the sum of `Invoice` plus `Received`.
QList<FieldDef> postingFields(const QString& numberField, const QString& surnameField, bool withReference)
{
    QList<FieldDef> fields{
        keyText(numberField),
        text(surnameField),
        text(QStringLiteral("Company")),
        dateTime(QStringLiteral("Date")),
        real(QStringLiteral("Invoice"), 0.0),
        real(QStringLiteral("Received"), 0.0),
        real(QStringLiteral("Balance"), 0.0),
    };
    if (withReference)
        fields << integer(QStringLiteral("N1"), 0);
    fields << text(QStringLiteral("Details")) << yesNo(QStringLiteral("Layby"), false);
    return fields;
}

} // namespace

void declareRegistersTables(Schema& schema)
{
    // Customers: one row per customer. The number is not unique in stored data (only the
    // sequence number N10 is guarded when a record is added), so the indexes are plain. The
    // surname's gives the find list its surnames in order at a hundred thousand customers.
    schema.add(TableDef{DataFile::Customer,
                        QStringLiteral("Customers"),
                        registerFields(QStringLiteral("CustNo")),
                        {IndexDef{{QStringLiteral("CustNo")}}, IndexDef{{QStringLiteral("N10")}},
                         IndexDef{{QStringLiteral("Surname")}}},
                        false,
                        {}});

    // Suppliers: the same record with the supplier number, plus `Orders` (offered by the
    // supplier register's find and sort lists) and `Email` (printed on supplier order forms).
    QList<FieldDef> supplierFields = registerFields(QStringLiteral("SupplierNo"));
    supplierFields << real(QStringLiteral("Orders"), 0.0) << text(QStringLiteral("Email"));
    schema.add(TableDef{DataFile::Customer,
                        QStringLiteral("Suppliers"),
                        supplierFields,
                        {IndexDef{{QStringLiteral("SupplierNo")}}, IndexDef{{QStringLiteral("N10")}}},
                        false,
                        {}});

    // Postings to customer accounts, in the order they were made (history lists them so).
    schema.add(TableDef{DataFile::Customer,
                        QStringLiteral("InvoiceRecord"),
                        postingFields(QStringLiteral("CustomerNo"), QStringLiteral("CustomerSurname"), true),
                        {IndexDef{{QStringLiteral("CustomerNo")}}},
                        false,
                        {}});

    // Postings to supplier accounts; the surname field keeps its stored lower-case spelling.
    schema.add(TableDef{DataFile::Customer,
                        QStringLiteral("OrdersRecord"),
                        postingFields(QStringLiteral("SupplierNo"), QStringLiteral("suppliersurname"), false),
                        {IndexDef{{QStringLiteral("SupplierNo")}}},
                        false,
                        {}});
}

} // namespace qv
