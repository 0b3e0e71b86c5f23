#pragma once
// Routes Qt's message output for the command line: the engine's debug trace goes to
// standard error only when asked for; warnings and errors always do.

void installTraceOutput(bool showTrace);
