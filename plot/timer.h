#pragma once

// The frame timer: measures the frame loop on a monotonic high-resolution
// counter, counts frames, says when the loop is to stop, and prints and files
// a boxed statistics report. One timer, component-wide, all zero at start.

// Keeps the title (referenced, not copied: it must live until the report) and
// the frame target: -1 runs without end, 1 stops after the first frame, n >= 2
// after the n-th. Resets the frame count and takes the start mark.
// Returns 1, or 0 when no performance counter is available.
int kovTimer_Start(const char* title, int frames);

// Stores the counter's ticks per second in *frequency and returns 1, or
// returns 0 (and stores nothing) when there is no counter.
int kovTimer_GetFrequency(double* frequency);

// The current counter value in ticks.
double kovTimer_ReadCounter();

// Take the start or the stop mark of the measured section.
void kovTimer_MarkStart();
void kovTimer_MarkStop();

// Stop mark minus start mark, in ticks.
double kovTimer_Elapsed();

void kovTimer_ResetFrames();

// Counts one frame and raises the stop flag when the frame target is reached
// (never with target -1).
void kovTimer_FrameDone();

int kovTimer_GetFrameCount();

// 1 once the caller's loop is to end after the current frame; the flag is
// never cleared.
int kovTimer_GetStopFlag();

// frames x frequency / ticks since the previous call (since the start mark on
// the first call ever), in frames per second.
double kovTimer_FramesPerSecond(unsigned frames);

// The report file the statistics box is appended to, in the working directory.
inline constexpr const char* kovTimer_ReportFile = "___output_statistics.txt";

// Formats the statistics box, with a terminating zero, into box, which holds
// kovTimer_StatisticsBoxSize bytes: 8 lines each ended by a newline, for the
// frames counted, the time between the start and stop marks and the title
// given to kovTimer_Start, right-aligned on its line. With a title of up to 69
// characters every line has 80 characters (640 in all); a longer title widens
// its line, and the box is cut to fit the buffer.
inline constexpr int kovTimer_StatisticsBoxSize = 1024;
void kovTimer_FormatStatistics(char* box);

// Prints the statistics box to standard output (with a newline before and
// after) and appends it to kovTimer_ReportFile. Returns the result of
// kovFile_AppendText (the reason for -1 in kovFile_FailureReason()).
int kovTimer_PrintStatistics();

