// Check: how the game reports a failed check.
//
// A failed check writes exactly two lines through the engine's log, "FUNCTION:<name> LINE:<n>" and
// then "ERROR <condition>", and the game goes on with a safe empty value. The function name and the
// line number are fixed labels that identify the check in the log (testers and the scripted
// playthroughs look for them), so they are given by the caller, not taken from the compiler. Each
// class names its line labels as constants beside its other settings (kGetSpriteLine = 122), so a
// label reads as what it is and is written once.
// Not here: assertions for programmer mistakes (those use assert with a sentence).
// Depends on: engine/base/Log.h.
#pragma once

#include "engine/base/Log.h"

// Writes the failed-check pair: `condition` is the text of the condition that held, e.g. "!frame".
inline void reportFailedCheck(const char* function, int line, const char* condition) {
    stage::log("FUNCTION:%s LINE:%d", function, line);
    stage::log("ERROR %s", condition);
}

// Evaluates `condition`; when it holds, reports it under its own source text and yields true, so the
// log always names exactly the condition the code tests:
//     if (KD_ERROR_IF(!frame, "getAnimation", kMissingFrameLine)) continue;
#define KD_ERROR_IF(condition, function, line) \
    ((condition) ? (reportFailedCheck((function), (line), #condition), true) : false)
