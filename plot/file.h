#pragma once

// Text files of the plotting component.

// Appends the text and one newline to the named file, creating it when
// missing. Returns 0, or -1 when the file cannot be opened ("Cannot open input
// file." on standard error) or a write or the close fails.
int kovFile_AppendText(const char* fileName, const char* text);
