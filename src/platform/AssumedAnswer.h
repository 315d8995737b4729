#pragma once

#include "platform/DroppedFailure.h"

namespace qv {

// Records that a routine could not ask something (`asked`) and went on as if the answer
// were `assumed`: a question whose failure has a safe default still leaves a trace of
// what was taken for granted (a "qv.dropped" warning), e.g.
//     qv.dropped: UtilityBusy::isBusy (UtilityBusy.cpp:108): whether Utility's busy mark
//     is set could not be asked, taken as: not set: no such table: Global
void logAssumedAnswer(const std::exception& error, const QString& asked, const QString& assumed,
                      const std::source_location& where = std::source_location::current());

} // namespace qv
