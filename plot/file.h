#pragma once

// Text files of the plotting component.

// Appends the text and one newline to the named file, creating it when
// missing, whole or not at all: the file is replaced by a copy with the text
// added (fileio's replace-file writer), so a full disk, a signal or a crash
// leaves the earlier content, links are followed only as the kernel's
// protected_symlinks rule allows, and the file keeps its owner and mode. A
// terminal, a pipe or a device is written in place. Returns 0, or -1 when the
// file cannot be written; nothing is printed, the reason is in
// kovFile_FailureReason().
int kovFile_AppendText(const char* fileName, const char* text);

// Why the last kovFile_AppendText failed, one line without a line end naming
// the file as an output file: "cannot write output file
// ___output_statistics.txt: No space left on device"; "" before any failure.
const char* kovFile_FailureReason();
