#include "plot/messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "plot/internal.h"
#include "plot/testing.h"

namespace {

// The program's route and a test harness's stream, which takes precedence:
// process-wide, as the messages come from every unit of the component.
struct Routes {
    MessageRoute program;
    std::FILE* harness = nullptr;
};
Routes routes;

// The stream of each kind of message when nothing routes it; see MessageKind.
std::FILE* stream_by_kind(plot_internal::MessageKind kind) {
    switch (kind) {
        case plot_internal::MessageKind::notice:
        case plot_internal::MessageKind::fatal: return stdout;
        case plot_internal::MessageKind::failure: break;
    }
    return stderr;
}

// Writes text where its kind goes: as it is to the harness or by kind, as one
// prefixed line to the program's stream. No allocation: the fatal path calls
// this when memory has run out.
void write_message(plot_internal::MessageKind kind, const char* text) {
    if (routes.harness != nullptr) {
        std::fputs(text, routes.harness);
        return;
    }
    if (routes.program.stream == nullptr) {
        std::fputs(text, stream_by_kind(kind));
        return;
    }
    std::FILE* to = routes.program.stream;
    // Line by line, each under the prefix; a last line without a newline gets one.
    const char* line = text;
    while (*line != '\0') {
        const char* end = std::strchr(line, '\n');
        const std::size_t length =
            end != nullptr ? static_cast<std::size_t>(end - line) : std::strlen(line);
        std::fputs(routes.program.prefix, to);
        std::fwrite(line, 1, length, to);
        std::fputc('\n', to);
        line += length + (end != nullptr ? 1 : 0);
    }
    std::fflush(to);
}

}  // namespace

void kovMessages_SetRoute(const MessageRoute& route) { routes.program = route; }

int plot_internal::fatal_status() { return routes.program.fatalStatus; }

void plot_internal::say(MessageKind kind, const char* text) { write_message(kind, text); }

void plot_internal::say_format(MessageKind kind, const char* format, ...) {
    char text[512];  // the component's messages are one or two short lines
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    write_message(kind, text);
}

void plot_testing::redirect_messages(std::FILE* to) { routes.harness = to; }
