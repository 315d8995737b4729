#pragma once

#include <QVariantMap>

class QStandardItemModel;
class QTableView;
class QWidget;

namespace qv {

class App;

// The sale-lines grid of the sale screens (`DBGrid1` on the open-sale lines): the lines
// of `Temporary` of the sale in hand (its `STN`) in table order, all their columns,
// read-only.

// The grid `DBGrid1` on `parent`, read-only, a row at a time, showing the model `Data2`
// it creates into `model`; the caller places it.
QTableView* CreateSaleLinesGrid(QWidget* parent, QStandardItemModel*& model);
// Reads the lines of the sale in hand afresh into `model` (copied out, so that no read stays open on the
// open-sale table while another connection writes a line) and makes the last line the
// grid's current one.
void RefreshSaleLinesGrid(App& app, QTableView& grid, QStandardItemModel& model);
// A line of the sale in hand that this till has just stored, `storedRow` its fields as
// stored: appended to `model` as the read above would show it, with no read, where the
// model holds the sale's lines as last read and added to since; else (another sale, another
// number, a field the row does not name) the lines are read afresh. The appended line is the
// grid's current one.
void ShowStoredSaleLine(App& app, QTableView& grid, QStandardItemModel& model, const QVariantMap& storedRow);
// The columns by position: the station, number, name, quantity, prices, line total and
// reference shown with short captions of their own (the amounts in the station's money
// format with the currency symbol), every other column hidden.
void LayOutSaleLinesColumns(App& app, QTableView& grid, QStandardItemModel& model);
// The shown columns made to fit the grid's width, the item's name narrower when they do
// not, and the others narrower down to their captions when that is not enough, so that
// the last column shows whole; run again when the grid changes size.
void FitSaleLinesColumns(QTableView& grid);

} // namespace qv
