#pragma once

// Replacing a file whole, for the plotting component's file writers (BMP).
// Not for callers outside plot/.
//
// What a replacement promises:
// - The target shows its old content or the complete new one, never a part:
//   the bytes go to a file of their own in the target's folder, which is
//   renamed over the target only when every byte was written and the file
//   closed without error.
// - That file does not outlive the program. Where the system offers it, it
//   has no name while it is written (Linux O_TMPFILE) and gets one only for
//   the rename. Otherwise it is a hidden file "<prefix>XXXXXX", removed on
//   every error path and when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the
//   program (a signal that is ignored or has a handler of the program's own is
//   left as it is). SIGKILL can leave such a named file behind.
// - A write past the file-size limit fails with EFBIG ("File too large")
//   instead of SIGXFSZ ending the program: the signal is ignored while a
//   replacement is open.
// - The replaced file keeps its permission bits, and its owner and group as
//   far as the program may set them. A symbolic link is followed to the file it
//   names, which is replaced in its own folder; the link stays as it was. A
//   link that names a missing file gets that file created. A link is not
//   followed out of a sticky, world-writable folder (such as /tmp) when
//   neither the caller nor the folder's owner owns it, as the kernel's
//   protected_symlinks rule does for a plain open.
// - Other hard links to the old file keep the old content: the new file is a
//   different file.
// - A target that exists and is not a regular file (a device such as
//   /dev/null) is written in place; it is opened without waiting for a
//   reader, so a named pipe with none fails at once.
//
// One replacement is open at a time; every kovReplace_Open that returned 0 is
// ended by kovReplace_Commit or kovReplace_Abandon. The calls allocate no
// memory between the file's creation and its end, so running out of memory
// there cannot leave a file: a writer allocates what it needs before the open.

#include <cstddef>

// Opens a replacement for the file at path. temporaryPrefix names the hidden
// file where one is needed (".kovBMP-"; six random characters follow).
// Returns 0, or -1 when nothing could be created (reason in
// kovReplace_FailureReason(); no file is left).
int kovReplace_Open(const char* path, const char* temporaryPrefix);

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

namespace plot_testing {

// With on = 1, replacements use a named hidden file even where the system
// offers unnamed ones; 0 (the start value) lets them choose.
void force_named_replacement(int on);

// Calls hook with the target's path when a replacement is complete and named
// in its folder, just before the rename; nullptr (the start value) calls
// nothing. SIGINT, SIGTERM, SIGHUP and SIGQUIT are held back while it runs.
void set_replacement_hook(void (*hook)(const char* target));

}  // namespace plot_testing
