// The workbook module: the spreadsheet library's calls, for the report export.
#include "reports/modules/XlsxModule.h"

extern "C" const qv::XlsxCalls* qvXlsxCalls()
{
    static const qv::XlsxCalls calls{
        &::workbook_new_opt,
        &::workbook_add_worksheet,
        &::workbook_add_format,
        &::workbook_close,
        &::lxw_workbook_free,
        &::format_set_bold,
        &::format_set_num_format,
        &::worksheet_write_string,
        &::worksheet_write_number,
        &::lxw_datetime_to_excel_datetime,
        &::lxw_strerror,
    };
    return &calls;
}
