#pragma once

// The Reports window driven as the operator does: a TestApp with sales, summaries and
// inwards goods on known days, and helpers to set the criteria and read the results.

#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "reports/Form16.h"
#include "printing/ReportLayouts.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace reptest {

// The decimal symbol given, and the run started as the shop starts it: the start takes the
// money format "0.00", "$" and the default language.
inline void prepare(qvtest::TestApp& t, const QString& symbol = QStringLiteral("."))
{
    qv::App& a = t.app();
    t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("DecimalType"), symbol}});
    qvtest::startAsTheShop(a);
}

// Gives every column of a report layout a position (12 mm apart), so that each is drawn.
inline void placeEveryColumn(qvtest::TestApp& t, qv::ReportLayouts::Layout layout)
{
    QVariantMap fields;
    for (int k = 1; k <= qv::ReportLayouts::Columns; ++k) {
        const QString field = qv::ReportLayouts::storedField(layout, k);
        if (!field.isEmpty())
            fields.insert(field, 10 + 12 * k);
    }
    t.writeSettingsRow(qv::ReportLayouts::tableOf(layout), fields);
}

inline qint64 addLine(qvtest::TestApp& t, const QString& when, int ref, const QString& item, double quantity,
                      double priceTaxed, const QVariantMap& more = {})
{
    QVariantMap f{{QStringLiteral("SaleDate"), when},     {QStringLiteral("RefNumber"), ref},
                  {QStringLiteral("Description"), item},  {QStringLiteral("Quantity"), quantity},
                  {QStringLiteral("PriceTaxed"), priceTaxed}, {QStringLiteral("Price"), priceTaxed / quantity}};
    for (auto it = more.constBegin(); it != more.constEnd(); ++it)
        f.insert(it.key(), it.value());
    return t.insertRow(qv::DataFile::Sales, QStringLiteral("Transactions"), f);
}

inline qint64 addSummary(qvtest::TestApp& t, const QString& when, int ref, const QVariantMap& more = {})
{
    QVariantMap f{{QStringLiteral("SaleDate"), when}, {QStringLiteral("RefNumber"), ref}};
    for (auto it = more.constBegin(); it != more.constEnd(); ++it)
        f.insert(it.key(), it.value());
    return t.insertRow(qv::DataFile::Sales, QStringLiteral("Summary"), f);
}

inline qv::Form16& openReports(qvtest::TestApp& t)
{
    qv::Form16& f = t.app().form<qv::Form16>();
    t.app().show(f);
    return f;
}

inline void setDates(qv::Form16& f, const QString& start, const QString& end)
{
    f.Text23->setText(start);
    f.Text24->setText(end);
}

// The report of `kind` generated over all items between `start` and `end`, as the
// operator generates it: the dates typed, All Items ticked, Generate. Its frame.
inline qv::Form16::Frame& generateAllItems(qv::Form16& f, qv::ReportKind kind, const QString& start, const QString& end)
{
    setDates(f, start, end);
    qv::Form16::Frame& fr = f.frame(kind);
    fr.allItems->click();
    QTest::mouseClick(fr.generate, Qt::LeftButton);
    return fr;
}

// Chooses a query column by its caption, as a click on the list does.
inline void chooseColumn(qv::Form16& f, qv::ReportKind kind, const QString& caption)
{
    qv::Form16::Frame& fr = f.frame(kind);
    fr.column->setCurrentText(caption);
    f.QueryColumnChosen(kind);
}

inline void query(qv::Form16& f, qv::ReportKind kind, const QString& op, const QString& value)
{
    qv::Form16::Frame& fr = f.frame(kind);
    fr.op->setCurrentText(op);
    fr.value->setEditText(value);
}

// The values of `field` of the rows a report's selection holds, in its order.
inline QStringList selected(qvtest::TestApp& t, qv::Form16& f, qv::ReportKind kind, const QString& field)
{
    QStringList out;
    const auto& sel = f.frame(kind).selection;
    if (!sel)
        return out;
    QSqlQuery q = qv::ReportSelection::database(t.app(), kind).exec(sel->selectSql(), sel->params);
    while (q.next())
        out << q.value(field).toString();
    return out;
}

} // namespace reptest
