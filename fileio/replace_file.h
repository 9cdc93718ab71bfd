#pragma once

// Replacing a file whole: one writer for every file the programs write
// (pictures, reports, the statistics file).
//
// What a replacement promises:
// - The target shows its old content or the complete new one, never a part:
//   the bytes go to a file of their own in the target's folder, which is
//   renamed over the target only when every byte was written and the file
//   closed without error.
// - That file does not outlive the program. Where the system offers it, it
//   has no name while it is written (Linux O_TMPFILE) and gets one only for
//   the rename, so not even SIGKILL leaves it behind. Otherwise it is a hidden
//   file "<prefix>XXXXXX", removed on every error path and when SIGINT,
//   SIGTERM, SIGHUP or SIGQUIT ends the program (a signal that is ignored or
//   has a handler of the program's own is left as it is); SIGKILL can leave
//   such a named file behind. A stop signal during the write ends the program
//   with the earlier file in place.
// - A write past the file-size limit fails with EFBIG ("File too large")
//   instead of SIGXFSZ ending the program: the signal is ignored while a
//   replacement is open.
// - The replaced file keeps its permission bits, and its owner and group as
//   far as the program may set them. A symbolic link is followed to the file it
//   names, which is replaced in its own folder; the link stays as it was. A
//   link that names a missing file gets that file created. A link is not
//   followed out of a sticky, world-writable folder (such as /tmp) when
//   neither the caller nor the folder's owner owns it, as the kernel's
//   protected_symlinks rule does for a plain open: the replacement is refused
//   (EACCES) and the file the link names stays untouched.
// - A regular file the caller may not write is refused (EACCES), as a plain
//   open would refuse it, though the folder would allow the rename.
// - Other hard links to the old file keep the old content: the new file is a
//   different file.
// - A target that exists and is not a regular file (a terminal, a named pipe,
//   a device such as /dev/null) is written in place; it is opened without
//   waiting for a reader, so a named pipe with none fails at once. A path that
//   names one of the program's own open descriptors (/dev/stdout,
//   /dev/fd/N, /proc/self/fd/N) is written through that descriptor, at its
//   position, whatever it is open on: `--report /dev/stdout > out.txt` adds
//   to out.txt after what the program printed there, and replaces nothing.
//
// One replacement is open at a time; every kovReplace_Open that returned 0 is
// ended by kovReplace_Commit or kovReplace_Abandon. The calls allocate no
// memory between the file's creation and its end, so running out of memory
// there cannot leave a file: a writer allocates what it needs before the open.

#include <cstddef>

// Options of kovReplace_Open, combined with |.
// kovReplace_Synced: the new file's bytes, and its name in the folder, are on
//   the disk (fsync) before kovReplace_Commit returns 0; a failed flush fails
//   the commit and leaves the old file. For reports worth a crash's cost.
// kovReplace_Extend: the new file starts with the old file's bytes, so what is
//   written is added at its end, whole or not at all (a statistics file that
//   collects one box per run). Programs that extend the same existing file
//   at once take turns: none loses the other's addition.
inline constexpr int kovReplace_Synced = 1;
inline constexpr int kovReplace_Extend = 2;

// Opens a replacement for the file at path. temporaryPrefix names the hidden
// file where one is needed (".kovBMP-"; six random characters follow).
// Returns 0, or -1 when nothing could be created (reason in
// kovReplace_FailureReason(); no file is left).
int kovReplace_Open(const char* path, const char* temporaryPrefix, int options = 0);

// Appends bytes to the open replacement. Returns 0, or -1 when the system
// refuses them (the replacement stays open until kovReplace_Abandon; a
// kovReplace_Commit after a failed write abandons it and returns -1).
int kovReplace_Write(const void* data, std::size_t bytes);

// Closes the new file and puts it in the target's place. Returns 0, or -1
// when the close or the rename fails; then the new file is removed and the
// target stays as it was.
int kovReplace_Commit();

// Closes and removes the new file; the target stays as it was.
void kovReplace_Abandon();

// One line saying why the last failed call failed, naming the file:
// "cannot create '<path>': <system's reason>", also "cannot write" and
// "cannot replace"; "" before any failure.
const char* kovReplace_FailureReason();

// The system's reason alone for the last failure ("No space left on device"),
// for callers that word the line themselves; "" before any failure.
const char* kovReplace_FailureCause();
