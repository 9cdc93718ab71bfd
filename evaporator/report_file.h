#pragma once

#include <string>
#include <string_view>

// Writes bytes to the file at path whole or not at all, for evapdesign's
// reports.
// - A regular file (new, or one that exists) is written as a hidden file
//   ".evapdesign-XXXXXX" in the target's folder, flushed to the disk, and
//   renamed over the target only when every byte is written and the file
//   closed without error; otherwise it is removed and the target stays as it
//   was. SIGINT, SIGTERM, SIGHUP and SIGQUIT wait until then, so they leave
//   no hidden file; a write past the file-size limit fails (EFBIG) instead of
//   ending the program.
// - An existing file keeps its permission bits; a new one gets 0666 less the
//   umask, as an ordinary open would give it. A symbolic link is followed to
//   the file it names, which is replaced in its own folder.
// - A target that exists and is neither a regular file nor a folder (a
//   terminal, /dev/null, a named pipe with a reader) is written in place.
// Returns 0, or -1 with *reason set to one line naming the path, e.g.
// "cannot write 'out/r.md': No such file or directory".
int evap_write_whole_file(const std::string& path, std::string_view bytes, std::string* reason);
