#pragma once

// A PNG file read back through libpng's own simplified reader, independent of
// the plotting component's writer: the format the file says it stores, and
// its pixels as 8-bit RGB, top row first. Serves the plot tests and the
// surfplot command tests alike.

#include <png.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct DecodedPng {
    bool ok = false;
    std::string message;     // libpng's reason when not ok
    int width = 0;
    int height = 0;
    png_uint_32 format = 0;  // as stored: PNG_FORMAT_RGB for 8-bit RGB without alpha
    std::vector<unsigned char> rgb;
};

inline DecodedPng decode_png(const std::filesystem::path& path) {
    DecodedPng d;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        d.message = image.message;
        return d;
    }
    d.width = static_cast<int>(image.width);
    d.height = static_cast<int>(image.height);
    d.format = image.format;
    image.format = PNG_FORMAT_RGB;
    d.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr) == 0) {
        d.message = image.message;
        png_image_free(&image);
        return d;
    }
    d.ok = true;
    return d;
}

}  // namespace test_support
