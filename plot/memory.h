#pragma once

// The plotting component's only allocator and release, and its one way to end
// the process. Failures here are unrecoverable: they print a message on
// standard output and exit with status -1, or go where a program routes the
// component's messages, with its status (plot/messages.h).

// Prints the message and a newline ("%s\n") on standard output, then ends the
// process through the normal exit path (buffers flushed, files closed) with
// exit status -1; on a program's route, the message goes there and the status
// is the route's.
[[noreturn]] void kov_FatalError(const char* message);

// A block of size bytes, every byte zero, or nullptr when the request cannot
// be met: for a caller that reports the failure in its own words. The caller
// owns the block and gives it back with kovMemory_Free.
void* kovMemory_TryCalloc(int size);

// A block of size bytes, every byte zero. Never returns null: a failed request
// ends the process with "out of memory (kovMemory_Calloc <size in hex> bytes)".
// The caller owns the block and gives it back with kovMemory_Free.
void* kovMemory_Calloc(int size);

// Releases a block from kovMemory_Calloc and returns 0. A null pointer ends the
// process with "attempting to free a null pointer (kovMemory_Free)".
int kovMemory_Free(void* block);
