#pragma once

namespace qv {

class Form;

// The Reports window as the report canvas sees it: where the canvas goes back to when no
// other window drew on it. Reached through port<Reports>(app).
class Reports
{
public:
    virtual ~Reports() = default;
    virtual Form& reportsWindow() = 0;
};

} // namespace qv
