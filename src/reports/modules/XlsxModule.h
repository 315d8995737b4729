#pragma once

#include <xlsxwriter.h>

namespace qv {

// The calls of the spreadsheet library that the report export makes, reached through the
// workbook module: the program loads the library only when a workbook is first written.
struct XlsxCalls
{
    decltype(&::workbook_new_opt) workbook_new_opt;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::workbook_close) workbook_close;
    decltype(&::lxw_workbook_free) lxw_workbook_free;
    decltype(&::format_set_bold) format_set_bold;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::lxw_datetime_to_excel_datetime) lxw_datetime_to_excel_datetime;
    decltype(&::lxw_strerror) lxw_strerror;
};

} // namespace qv

// The module's entry: the calls, valid until the program ends.
extern "C" const qv::XlsxCalls* qvXlsxCalls();
#define QV_XLSX_MODULE "qvxlsx"
#define QV_XLSX_ENTRY "qvXlsxCalls"
