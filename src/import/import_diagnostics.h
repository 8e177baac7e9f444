// The importer's view of the diagnostics part: the kinds table, the collector and the output
// forms that the checker reports through, so that both programs say things alike.
#pragma once

#include "check/diagnostic_kinds.h"
#include "check/diagnostics.h"
#include "check/gnu_format.h"
#include "check/json_format.h"
#include "check/sarif_format.h"

namespace zelbrim::import {

using check::diagnostic;
using check::diagnostic_formatter;
using check::diagnostic_kind;
using check::diagnostics;
using check::count_of;
using check::printable;
using check::quote;

}  // namespace zelbrim::import
