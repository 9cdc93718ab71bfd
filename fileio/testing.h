#pragma once

// Test hooks into the replace-file writer. Included by tests only.

namespace fileio_testing {

// With on = 1, replacements use a named hidden file even where the system
// offers unnamed ones; 0 (the start value) lets them choose.
void force_named_replacement(int on);

// Calls hook with the target's path when a replacement is complete and named
// in its folder, just before the rename; nullptr (the start value) calls
// nothing. SIGINT, SIGTERM, SIGHUP and SIGQUIT are held back while it runs.
void set_replacement_hook(void (*hook)(const char* target));

}  // namespace fileio_testing
