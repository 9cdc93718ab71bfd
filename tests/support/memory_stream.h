#pragma once

// A stream that keeps in memory what is written to it: the output or error
// stream a test gives a command or a dialogue, read back as a string.

#include <stdio.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace test_support {

class MemoryStream {
   public:
    MemoryStream() : stream_(open_memstream(&text_, &size_)) {}
    ~MemoryStream() {
        if (stream_ != nullptr) std::fclose(stream_);
        std::free(text_);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // The stream; nullptr when it could not be opened.
    std::FILE* get() const { return stream_; }

    // Everything written to the stream so far.
    std::string text() {
        if (stream_ == nullptr) return std::string();
        std::fflush(stream_);
        return std::string(text_, size_);
    }

   private:
    char* text_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_;
};

}  // namespace test_support
