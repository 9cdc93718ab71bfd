#include <cstdarg>
#include <cstdio>

#include "plot/internal.h"
#include "plot/testing.h"

namespace {

// Where the component's messages go: by their kind, or all to one stream a
// test harness chose (redirect is then not nullptr).
struct MessageRoute {
    std::FILE* redirect = nullptr;
};
MessageRoute route;

// The stream of each kind of message; see MessageKind.
std::FILE* stream_for(plot_internal::MessageKind kind) {
    if (route.redirect != nullptr) return route.redirect;
    switch (kind) {
        case plot_internal::MessageKind::notice:
        case plot_internal::MessageKind::fatal: return stdout;
        case plot_internal::MessageKind::failure: break;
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

void plot_testing::redirect_messages(std::FILE* to) { route.redirect = to; }
