#pragma once
// The run's log: "logs/bounzel.log", or one date-stamped file per run under
// "multiple logs". Lines end in CR LF; messages are a line break followed by the text.

#include "foundation/output_stream.h"

namespace Bounzel {

// Opens the log as the start-up keys say and writes its first lines. False when the file
// cannot be created (the run goes on without a log).
bool OpenLog();
// Writes the closing lines and closes the log; a second call does nothing.
void CloseLog();
bool IsLogOpen();

Norv::COutputStream& GetLog();
// The log when the start-up key "verboselog" is on, else a stream that drops everything.
Norv::COutputStream& GetVerboseLog();
// Looks at "verboselog" again (after the command-line options were merged).
void UpdateVerboseLog();

// The log file's name for the given date ("12/31/26") and time ("15:06:46").
Norv::CString LogFileName(bool multipleLogs, const Norv::CString& date, const Norv::CString& time);

}  // namespace Bounzel
