#include "reports/ReportExport.h"

#include "core/data/App.h"
#include "platform/Database.h"
#include "reports/ReportDrawing.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <xlsxwriter.h>

namespace qv::ReportExport {

namespace {

QSqlQuery runSelection(App& app, const ReportSelection& selection)
{
    Database& db = ReportSelection::database(app, selection.kind);
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    if (!q.prepare(selection.selectSql()))
        throw DbError(q.lastError().text());
    for (int i = 0; i < selection.params.size(); ++i)
        q.bindValue(i, selection.params.at(i));
    if (!q.exec())
        throw DbError(q.lastError().text());
    return q;
}

} // namespace

QString textFilePath(App& app, ReportKind kind)
{
    const char* name = kind == ReportKind::SalesRecords ? "QVSales.txt"
        : kind == ReportKind::SalesSummary              ? "QVSumm.txt"
                                                        : "QVGoods.txt";
    return QDir(app.dataFolder()).filePath(QStringLiteral("ImportExport/") + QLatin1String(name));
}

QString csvField(const QString& value)
{
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\r'))
        && !value.contains(QLatin1Char('\n')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

Result writeText(App& app, const ReportSelection& selection, const QString& path)
{
    Result r;
    try {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw DbError(file.errorString());
        QSqlQuery q = runSelection(app, selection);
        const int columns = q.record().count();
        const QStringList titles = exportTitles(app, selection.kind, columns);
        QStringList header;
        for (const QString& t : titles)
            header << (t.isEmpty() ? QString() : QLatin1Char('"') + t + QLatin1Char('"'));
        QByteArray out = header.join(QLatin1Char(',')).toUtf8() + "\r\n";
        out.reserve(1 << 20);
        while (q.next()) {
            for (int i = 0; i < columns; ++i) {
                if (i)
                    out += ',';
                out += csvField(exportText(q.value(i))).toUtf8();
            }
            out += "\r\n";
            ++r.records;
            if (out.size() > (1 << 20)) {
                if (file.write(out) != out.size())
                    throw DbError(file.errorString());
                out.clear();
            }
        }
        if (file.write(out) != out.size())
            throw DbError(file.errorString());
        if (!file.commit())
            throw DbError(file.errorString());
        r.ok = true;
    } catch (const DbError& e) {
        r.error = e.message();
        r.records = 0;
    }
    return r;
}

Result writeWorkbook(App& app, const ReportSelection& selection, const QString& path)
{
    Result r;
    const QString temporary = path + QStringLiteral(".part");
    lxw_workbook* workbook = nullptr;
    try {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSqlQuery q = runSelection(app, selection);
        const int columns = q.record().count();
        const QByteArray file = QFile::encodeName(temporary);
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        workbook = workbook_new_opt(file.constData(), &options);
        if (!workbook)
            throw DbError(QStringLiteral("The workbook could not be created."));
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
        lxw_format* bold = workbook_add_format(workbook);
        format_set_bold(bold);
        lxw_format* dateFormat = workbook_add_format(workbook);
        format_set_num_format(dateFormat, "dd/mm/yyyy hh:mm:ss");
        const QStringList titles = exportTitles(app, selection.kind, columns);
        for (int c = 0; c < columns; ++c) {
            if (!titles.at(c).isEmpty())
                worksheet_write_string(sheet, 0, lxw_col_t(c), titles.at(c).toUtf8().constData(), bold);
        }
        lxw_row_t row = 1;
        while (q.next()) {
            for (int c = 0; c < columns; ++c) {
                const QVariant v = q.value(c);
                if (v.isNull())
                    continue;
                const int type = v.typeId();
                if (type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int) {
                    worksheet_write_number(sheet, row, lxw_col_t(c), v.toDouble(), nullptr);
                    continue;
                }
                const QString s = v.toString();
                // Stored dates and times become the spreadsheet's dates.
                if (s.size() >= 10 && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-')) {
                    const QDateTime when = QDateTime::fromString(s.left(19), Qt::ISODate);
                    const QDate day = QDate::fromString(s.left(10), Qt::ISODate);
                    if (when.isValid() || day.isValid()) {
                        const QDateTime m = when.isValid() ? when : QDateTime(day, QTime(0, 0));
                        lxw_datetime dt{m.date().year(), m.date().month(), m.date().day(), m.time().hour(),
                                        m.time().minute(), double(m.time().second())};
                        worksheet_write_datetime(sheet, row, lxw_col_t(c), &dt, dateFormat);
                        continue;
                    }
                }
                worksheet_write_string(sheet, row, lxw_col_t(c), s.toUtf8().constData(), nullptr);
            }
            ++row;
            ++r.records;
        }
        const lxw_error error = workbook_close(workbook);
        workbook = nullptr;
        if (error != LXW_NO_ERROR)
            throw DbError(QString::fromUtf8(lxw_strerror(error)));
        QFile::remove(path);
        if (!QFile::rename(temporary, path))
            throw DbError(QStringLiteral("The workbook could not be saved as %1.").arg(path));
        r.ok = true;
    } catch (const DbError& e) {
        if (workbook)
            workbook_close(workbook);
        QFile::remove(temporary);
        r.error = e.message();
        r.records = 0;
    }
    return r;
}

} // namespace qv::ReportExport
