/*
 * Counts each call or refusal before storing it, so totals include entries since dropped.
 */
#include "simhost/call_log.h"

namespace orvanta::simhost {

void CallLog::add(TableCall call) {
  ++call_count_;
  keep_latest(calls_, std::move(call), kept_);
}

void CallLog::add(Refusal refusal) {
  ++refusal_count_;
  keep_latest(refusals_, std::move(refusal), kept_);
}

}  // namespace orvanta::simhost
