// The pixels of an exported print file, read independently of the exporter (JpegPixels.h,
// PdfPixels.h).
#pragma once

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct Pixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    std::array<int, 3> At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    // How many pixels lie further than tolerance (in any channel) from the colour, leaving out
    // the pixels within edge of the border (an edge pixel may lie partly outside the page).
    size_t CountUnlike(std::array<int, 3> colour, int tolerance, int edge = 0) const {
        size_t n = 0;
        for (int y = edge; y < height - edge; ++y) {
            for (int x = edge; x < width - edge; ++x) {
                const auto c = At(x, y);
                for (size_t i = 0; i < 3; ++i) {
                    if (std::abs(c[i] - colour[i]) > tolerance) {
                        ++n;
                        break;
                    }
                }
            }
        }
        return n;
    }
};

}  // namespace testsupport

