#include <cstdarg>
#include <cstdio>

#include "plot/internal.h"

namespace {

// The stream of each kind of message; see MessageKind.
std::FILE* stream_for(plot_internal::MessageKind kind) {
    switch (kind) {
        case plot_internal::MessageKind::notice:
        case plot_internal::MessageKind::fatal:
            return stdout;
        case plot_internal::MessageKind::failure:
            break;
    }
    return stderr;
}

}  // namespace

void plot_internal::say(MessageKind kind, const char* text) { std::fputs(text, stream_for(kind)); }

void plot_internal::say_format(MessageKind kind, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::vfprintf(stream_for(kind), format, args);
    va_end(args);
}
