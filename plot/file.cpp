#include "plot/file.h"

#include <cstdio>

#include "plot/internal.h"

int kovFile_AppendText(const char* fileName, const char* text) {
    std::FILE* file = std::fopen(fileName, "a");
    if (file == nullptr) {
        plot_internal::say(plot_internal::MessageKind::failure, "Cannot open input file.\n");
        return -1;
    }
    int failed = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (std::fputc(*c, file) == EOF) failed = 1;
    }
    if (std::fputc('\n', file) == EOF) failed = 1;
    if (std::fclose(file) != 0) failed = 1;
    return failed ? -1 : 0;
}
