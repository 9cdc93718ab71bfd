#pragma once

// BMP export: the canvas as an uncompressed 24-bit Windows bitmap with a
// 56-byte header (14-byte file header, 40-byte information header, two zero
// bytes). Rows are stored bottom row first, blue, green, red, each padded with
// zero bytes to a multiple of 4 bytes (none for widths where 3 x width is).

constexpr int kBmpHeaderBytes = 56;  // bytes before the pixel data

// Writes "<name>.bmp" from the canvas buffer; width and height must be the
// canvas's own (another size, an empty canvas or no buffer is refused with -1
// before anything is created). The file appears complete or not at all, and nothing of a
// failed or interrupted write stays behind: the picture is written beside the
// target as a file of its own and put in its place only when every byte was
// written. The replacement keeps the old file's permission bits (owner and
// group where allowed); a symbolic link named like the target stays and the
// file at its end is replaced; a device is written in place; SIGXFSZ is
// ignored while the file is open, so a size limit fails the write. The
// buffer is left exactly as it was. Returns 0, or -1 when the file cannot be
// created or written (reason in kovBMP_FailureReason()).
int kovBMP_Save(const char* name, int width, int height, unsigned char* pixels);

// As kovBMP_Save, to the file path as it is named (its ending, in any case,
// is the caller's).
int kovBMP_SaveFile(const char* path, int width, int height, unsigned char* pixels);

// Fills 56 header bytes at destination for an image of width x height pixels
// (a negative height is stored as given; sizes use its absolute value). With a
// null destination only reports the size. Returns 56.
int kovBMP_BuildHeader(int width, int height, unsigned char* destination);

// Writes "<name>.bmp": the 56 header bytes, then the canvas's rows from pixels
// (already in file byte order), each padded to 4 bytes. Same guarantees and
// result as kovBMP_Save.
int kovBMP_WriteFile(const char* name, const unsigned char* header, const unsigned char* pixels);

// One line saying why the last failed write failed; "" before any failure.
const char* kovBMP_FailureReason();
