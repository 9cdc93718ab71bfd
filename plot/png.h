#pragma once

// PNG export: the canvas as an 8-bit RGB PNG (no alpha, not interlaced), top
// row first, as the picture is seen. Every row is stored with the PNG "up"
// filter (each byte less the byte above it) and deflated by ISA-L's igzip
// at level 1: the canvas's large even areas and smooth shading shrink to a
// small file at little more than the cost of reading the image once.

// Writes "<name>.png" from the canvas buffer; width and height must be the
// canvas's own (at least one pixel each). The same promises as kovBMP_Save:
// the file appears complete or not at all (a file of its own beside the
// target, put in its place only when every byte was written; nothing left
// behind on a failure or a stop signal; permission bits and symbolic links
// kept as kovBMP_Save keeps them), and the buffer is left exactly as it was. Returns 0, or -1
// when the file cannot be created or written (reason in
// kovPNG_FailureReason()).
int kovPNG_Save(const char* name, int width, int height, unsigned char* pixels);

// As kovPNG_Save, to the file path as it is named (its ending, in any case,
// is the caller's).
int kovPNG_SaveFile(const char* path, int width, int height, unsigned char* pixels);

// One line saying why the last failed save failed, naming the file; "" before
// any failure.
const char* kovPNG_FailureReason();
