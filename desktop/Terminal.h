#pragma once

// True when the process's standard error is an interactive terminal, where a
// progress line that rewrites itself is welcome; false on systems where this
// cannot be told, so the default is a quiet command.
bool StandardErrorIsTerminal();
