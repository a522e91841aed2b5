#pragma once
// Writing log lines to a stream of the C library, for the handlers that print them.

#include <cstdio>

#include "engine/Log.h"

namespace engine {

// Writes the line's text and its newline in one piece and flushes, so that lines written from several
// threads at once never interleave mid-line.
void write_log_line(std::FILE* to, const LogLine& line);

}  // namespace engine
