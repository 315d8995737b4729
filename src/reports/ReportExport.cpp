#include "reports/ReportExport.h"

#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "platform/Database.h"
#include "platform/Modules.h"
#include "platform/Statement.h"
#include "reports/modules/XlsxModule.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/Schema.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <array>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>


namespace qv::ReportExport {

namespace {

// How many records pass between two progress reports.
constexpr int ProgressStep = 1024;

bool tellProgress(const ReportProgress& progress, qint64 records)
{
    return !progress || records % ProgressStep != 0 || progress(records);
}

// A real as the text file writes it: up to 15 significant digits, the shortest form.
void appendReal(QByteArray& out, double value)
{
    char buffer[40];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    out.append(buffer, r.ptr - buffer);
}

void appendInteger(QByteArray& out, qint64 value)
{
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, r.ptr - buffer);
}

bool needsQuotes(QByteArrayView text)
{
    for (const char c : text)
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    return false;
}

void appendField(QByteArray& out, QByteArrayView text)
{
    if (!needsQuotes(text)) {
        out.append(text);
        return;
    }
    out.append('"');
    for (const char c : text) {
        if (c == '"')
            out.append('"');
        out.append(c);
    }
    out.append('"');
}

// Two or four digits at `at`, or -1.
int digitsAt(const char* s, int at, int count)
{
    int v = 0;
    for (int i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// A stored date ("yyyy-MM-dd") or date and time ("yyyy-MM-ddTHH:mm:ss", or a longer ISO
// form) as the spreadsheet's date; nullopt for any other text.
std::optional<lxw_datetime> storedDate(QByteArrayView text)
{
    const char* s = text.data();
    const qsizetype n = text.size();
    if (n < 10 || s[4] != '-' || s[7] != '-')
        return std::nullopt;
    if (n == 10 || n == 19) {
        const int y = digitsAt(s, 0, 4), mo = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
        if (y < 0 || mo < 0 || d < 0 || !QDate::isValid(y, mo, d))
            return std::nullopt;
        if (n == 10)
            return lxw_datetime{y, mo, d, 0, 0, 0};
        const int h = digitsAt(s, 11, 2), mi = digitsAt(s, 14, 2), sec = digitsAt(s, 17, 2);
        if ((s[10] == 'T' || s[10] == ' ') && s[13] == ':' && s[16] == ':' && h >= 0 && h < 24 && mi >= 0 && mi < 60
            && sec >= 0 && sec < 60)
            return lxw_datetime{y, mo, d, h, mi, double(sec)};
        return lxw_datetime{y, mo, d, 0, 0, 0};
    }
    const QString t = QString::fromUtf8(text);
    const QDateTime when = QDateTime::fromString(t.left(19), Qt::ISODate);
    const QDate day = QDate::fromString(t.left(10), Qt::ISODate);
    if (!when.isValid() && !day.isValid())
        return std::nullopt;
    const QDateTime m = when.isValid() ? when : QDateTime(day, QTime(0, 0));
    return lxw_datetime{m.date().year(), m.date().month(),  m.date().day(),
                        m.time().hour(), m.time().minute(), double(m.time().second())};
}

// The title row of both exports: a column without a title of its own is named by its
// field, so that a program reading either form by its titles finds every column.
QStringList headerTitles(App& app, ReportKind kind, const Statement& statement, int columns)
{
    QStringList titles = exportTitles(app, kind, columns);
    // The field is named as its file declares it (the server gives every column's name in
    // lower case).
    Database& db = ReportSelection::database(app, kind);
    const QString table = ReportSelection::tableName(kind);
    for (int i = 0; i < columns; ++i) {
        if (titles.at(i).isEmpty()) {
            const QString declared = db.columnName(table, statement.columnName(i));
            titles[i] = declared.isEmpty() ? statement.columnName(i) : declared;
        }
    }
    return titles;
}

// Stops a walk: the records are not counted as written.
Result stoppedResult()
{
    Result r;
    r.stopped = true;
    return r;
}

// The workbook's rows on their way from the database to the spreadsheet library. The
// records are read on the calling thread, where the database connection lives, while a
// writer thread hands their cells to the library: reading and the library's own work on
// each row run side by side.
constexpr int BatchRows = 1024;
constexpr int BatchesInFlight = 8;

class RowBatch
{
public:
    enum class Kind : quint8 { Number, Date, Text };
    struct Cell
    {
        double number = 0; // a number, or a date as the spreadsheet counts days
        quint32 text = 0;  // where a text starts in `texts` (NUL-terminated)
        quint16 column = 0;
        Kind kind = Kind::Number;
    };

    void addNumber(quint16 column, double value) { cells.push_back({value, 0, column, Kind::Number}); }
    void addDate(quint16 column, double day) { cells.push_back({day, 0, column, Kind::Date}); }
    void addText(quint16 column, QByteArrayView text)
    {
        cells.push_back({0, quint32(texts.size()), column, Kind::Text});
        texts.append(text);
        texts.append('\0');
    }
    void endRow() { rowEnds.push_back(quint32(cells.size())); }
    int rowCount() const { return int(rowEnds.size()); }
    void clear()
    {
        cells.clear();
        rowEnds.clear();
        texts.resize(0);
    }

    std::vector<Cell> cells;
    std::vector<quint32> rowEnds; // one past each row's last cell
    QByteArray texts;
};

// Full batches to the writer, written ones back to the reader; at most BatchesInFlight
// exist, so a slow writer holds the reader back rather than memory growing.
class BatchQueue
{
public:
    BatchQueue()
    {
        for (RowBatch& b : m_batches)
            m_empty.push_back(&b);
    }

    // A batch to fill, or null once the writer has stopped.
    RowBatch* takeEmpty()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_cancelled || !m_empty.empty(); });
        if (m_cancelled)
            return nullptr;
        RowBatch* b = m_empty.front();
        m_empty.pop_front();
        return b;
    }
    void putFull(RowBatch* b)
    {
        {
            std::lock_guard lock(m_mutex);
            m_full.push_back(b);
        }
        m_changed.notify_all();
    }
    // The next batch to write, or null at the end or once stopped.
    RowBatch* takeFull()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_cancelled || m_finished || !m_full.empty(); });
        if (m_cancelled || m_full.empty())
            return nullptr;
        RowBatch* b = m_full.front();
        m_full.pop_front();
        return b;
    }
    void giveBack(RowBatch* b)
    {
        b->clear();
        {
            std::lock_guard lock(m_mutex);
            m_empty.push_back(b);
        }
        m_changed.notify_all();
    }
    // No more batches will come.
    void finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_changed.notify_all();
    }
    // Both sides stop at once; what is not yet written is dropped.
    void cancel()
    {
        {
            std::lock_guard lock(m_mutex);
            m_cancelled = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::array<RowBatch, BatchesInFlight> m_batches;
    std::deque<RowBatch*> m_empty;
    std::deque<RowBatch*> m_full;
    bool m_finished = false;
    bool m_cancelled = false;
};

// The writer thread: the records from row 2 on, in the order they were read. The
// library is used only from this thread while it runs. A cell the library refuses (a
// text past its length limit, a row past the sheet's last) stops the export: a
// workbook that silently lacks values would be worse than none.
class SheetWriter
{
public:
    SheetWriter(const XlsxCalls& xlsx, lxw_worksheet* sheet, lxw_format* dateFormat, BatchQueue& queue)
        : m_xlsx(xlsx)
        , m_queue(queue)
        , m_thread([this, sheet, dateFormat] { run(sheet, dateFormat); })
    {}
    ~SheetWriter()
    {
        m_queue.cancel();
        finish();
    }
    SheetWriter(const SheetWriter&) = delete;
    SheetWriter& operator=(const SheetWriter&) = delete;

    // Waits for the writer to end; its first error, if any.
    lxw_error finish()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_error;
    }

private:
    void run(lxw_worksheet* sheet, lxw_format* dateFormat)
    {
        lxw_row_t row = 1;
        while (RowBatch* b = m_queue.takeFull()) {
            std::size_t i = 0;
            for (const quint32 end : b->rowEnds) {
                for (; i < end; ++i) {
                    const RowBatch::Cell& cell = b->cells[i];
                    lxw_error error = LXW_NO_ERROR;
                    switch (cell.kind) {
                    case RowBatch::Kind::Number:
                        error = m_xlsx.worksheet_write_number(sheet, row, cell.column, cell.number, nullptr);
                        break;
                    case RowBatch::Kind::Date:
                        error = m_xlsx.worksheet_write_number(sheet, row, cell.column, cell.number, dateFormat);
                        break;
                    case RowBatch::Kind::Text:
                        error = m_xlsx.worksheet_write_string(sheet, row, cell.column, b->texts.constData() + cell.text, nullptr);
                        break;
                    }
                    if (error != LXW_NO_ERROR) {
                        m_error = error;
                        m_queue.cancel();
                        return;
                    }
                }
                ++row;
            }
            m_queue.giveBack(b);
        }
    }

    const XlsxCalls& m_xlsx;
    BatchQueue& m_queue;
    lxw_error m_error = LXW_NO_ERROR;
    std::thread m_thread;
};

} // namespace

QString textFilePath(App& app, ReportKind kind)
{
    const char* name = kind == ReportKind::SalesRecords ? "QVSales.txt"
        : kind == ReportKind::SalesSummary              ? "QVSumm.txt"
                                                        : "QVGoods.txt";
    return QDir(app.dataFolder()).filePath(QStringLiteral("ImportExport/") + QLatin1String(name));
}

QStringList exportTitles(App& app, ReportKind kind, int columns)
{
    auto t = [&](int n) { return app.text(n); };
    QStringList titles;
    switch (kind) {
    case ReportKind::SalesRecords: {
        titles = {QStringLiteral("STN"), t(768), t(641), t(850), t(643), t(623), t(636), t(604), t(1008), t(698),
                  t(738), t(1001), t(1006), t(327), t(627), t(1004), t(1121), t(1122), t(762)};
        for (int i = 20; i <= 27; ++i)
            titles << QString();
        titles << t(630);
        for (int i = 29; i <= 36; ++i)
            titles << QString();
        titles << t(677) << t(711) << t(1031) << t(985) << t(1007) << t(800) << t(805);
        for (int i = 44; i <= 49; ++i)
            titles << QString();
        titles << t(2022) << t(2023);
        break;
    }
    case ReportKind::SalesSummary: {
        titles = {QStringLiteral("Null"), t(768), t(1002), t(1006), t(226), t(1011), t(1009), t(660), t(762), t(658),
                  t(698), t(738), t(1001), t(770), t(802), t(1005), t(2024), t(627), t(1003), t(1121), t(1122), t(1008),
                  t(2025), t(2026), t(2027)};
        for (int i = 26; i <= 31; ++i)
            titles << QString();
        titles << t(2028) << t(2029) << t(2030) << t(2031) << t(2032) << t(656) << t(657) << t(658) << t(659) << t(660)
               << t(677);
        for (int i = 43; i <= 52; ++i)
            titles << QString();
        titles << t(2022) << t(2023);
        break;
    }
    case ReportKind::InwardsGoods: {
        titles = {t(768), t(641), t(643), t(644), t(623), t(624), t(630), t(646), t(638), t(850), t(689), t(872), t(637)};
        for (int n : {1119, 1120, 1121, 1122})
            for (const char* level : {"A", "B", "C", "S"})
                titles << t(n) + QLatin1String(level);
        break;
    }
    }
    while (titles.size() < columns)
        titles << QString();
    return titles.mid(0, columns);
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

Result writeText(App& app, const ReportSelection& selection, const QString& path, const ReportProgress& progress)
{
    Result r;
    try {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Written beside the old file and put in its place only when whole.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw DbError(file.errorString());
        ReportRows rows(app, selection);
        const int columns = rows.columnCount();
        const Statement& s = rows.statement();
        QStringList header;
        for (const QString& t : headerTitles(app, selection.kind, s, columns))
            header << QLatin1Char('"') + t + QLatin1Char('"');
        QByteArray out = header.join(QLatin1Char(',')).toUtf8() + "\r\n";
        constexpr qsizetype chunk = 1 << 20;
        out.reserve(chunk + (1 << 16));
        while (rows.next()) {
            for (int i = 0; i < columns; ++i) {
                if (i)
                    out.append(',');
                switch (s.type(i)) {
                case Statement::Type::Null: break;
                case Statement::Type::Integer: appendInteger(out, s.int64(i)); break;
                case Statement::Type::Real: appendReal(out, s.real(i)); break;
                default: appendField(out, rows.utf8(i)); break;
                }
            }
            out.append("\r\n");
            ++r.records;
            if (out.size() > chunk) {
                if (file.write(out) != out.size())
                    throw DbError(file.errorString());
                out.resize(0);
            }
            if (!tellProgress(progress, r.records)) {
                file.cancelWriting();
                return stoppedResult();
            }
        }
        if (file.write(out) != out.size())
            throw DbError(file.errorString());
        if (!file.commit())
            throw DbError(file.errorString());
        r.ok = true;
    } catch (const DbError& e) {
        r.error = describeFailure(app, e);
        r.records = 0;
    }
    return r;
}

namespace {

// The spreadsheet library's calls; throws when the workbook module cannot be loaded.
const XlsxCalls& workbookCalls(App& app)
{
    QString why;
    const auto calls = reinterpret_cast<const XlsxCalls* (*)()>(Modules::entry(QV_XLSX_MODULE, QV_XLSX_ENTRY, &why));
    if (!calls)
        throw DbError(app.text(2548).arg(why));
    return *calls();
}

} // namespace

Result writeWorkbook(App& app, const ReportSelection& selection, const QString& path, const ReportProgress& progress)
{
    Result r;
    const QString temporary = path + QStringLiteral(".part");
    const XlsxCalls* xlsx = nullptr;
    lxw_workbook* workbook = nullptr;
    // A workbook not finished is dropped without writing anything.
    auto discard = [&] {
        if (workbook)
            xlsx->lxw_workbook_free(workbook);
        workbook = nullptr;
        QFile::remove(temporary);
    };
    try {
        xlsx = &workbookCalls(app);
        QDir().mkpath(QFileInfo(path).absolutePath());
        ReportRows rows(app, selection);
        const int columns = rows.columnCount();
        const QByteArray file = QFile::encodeName(temporary);
        lxw_workbook_options options{};
        // Rows go straight to a temporary file as they are written; memory stays flat
        // however many records the selection holds.
        options.constant_memory = LXW_TRUE;
        workbook = xlsx->workbook_new_opt(file.constData(), &options);
        if (!workbook)
            throw DbError(app.text(2549));
        lxw_worksheet* sheet = xlsx->workbook_add_worksheet(workbook, nullptr);
        lxw_format* bold = xlsx->workbook_add_format(workbook);
        xlsx->format_set_bold(bold);
        lxw_format* dateFormat = xlsx->workbook_add_format(workbook);
        xlsx->format_set_num_format(dateFormat, "dd/mm/yyyy hh:mm:ss");
        const QStringList titles = headerTitles(app, selection.kind, rows.statement(), columns);
        for (int c = 0; c < columns; ++c)
            xlsx->worksheet_write_string(sheet, 0, lxw_col_t(c), titles.at(c).toUtf8().constData(), bold);
        {
            BatchQueue queue;
            SheetWriter writer(*xlsx, sheet, dateFormat, queue);
            const Statement& s = rows.statement();
            RowBatch* batch = queue.takeEmpty();
            while (batch && rows.next()) {
                for (int c = 0; c < columns; ++c) {
                    const quint16 column = quint16(c);
                    switch (s.type(c)) {
                    case Statement::Type::Null: break;
                    case Statement::Type::Integer:
                    case Statement::Type::Real: batch->addNumber(column, s.real(c)); break;
                    default: {
                        const QByteArrayView text = rows.utf8(c);
                        // Stored dates and times become the spreadsheet's dates.
                        if (std::optional<lxw_datetime> when = storedDate(text))
                            batch->addDate(column, xlsx->lxw_datetime_to_excel_datetime(&*when));
                        else
                            batch->addText(column, text);
                        break;
                    }
                    }
                }
                batch->endRow();
                ++r.records;
                if (batch->rowCount() == BatchRows) {
                    queue.putFull(batch);
                    batch = queue.takeEmpty();
                }
                if (!tellProgress(progress, r.records)) {
                    queue.cancel();
                    writer.finish();
                    discard();
                    return stoppedResult();
                }
            }
            if (batch)
                queue.putFull(batch);
            queue.finish();
            const lxw_error error = writer.finish();
            if (error != LXW_NO_ERROR)
                throw DbError(QString::fromUtf8(xlsx->lxw_strerror(error)));
        }
        // Packing the workbook is about half of a large export. It runs beside this thread,
        // which keeps telling the progress, so that the window stays alive and a Stop is
        // honoured: the packed file is then dropped once the library is done with it.
        std::future<lxw_error> closing = std::async(std::launch::async, xlsx->workbook_close, workbook);
        workbook = nullptr;
        bool stopped = false;
        do {
            if (!stopped && progress && !progress(r.records))
                stopped = true;
        } while (closing.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready);
        const lxw_error error = closing.get();
        if (stopped) {
            discard();
            return stoppedResult();
        }
        if (error != LXW_NO_ERROR)
            throw DbError(QString::fromUtf8(xlsx->lxw_strerror(error)));
        QFile::remove(path);
        if (!QFile::rename(temporary, path))
            throw DbError(app.text(2550).arg(QDir::toNativeSeparators(path)));
        r.ok = true;
    } catch (const DbError& e) {
        discard();
        r.error = describeFailure(app, e);
        r.records = 0;
    }
    return r;
}

} // namespace qv::ReportExport
