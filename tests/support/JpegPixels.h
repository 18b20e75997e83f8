// A JPEG file's pixels, decoded with libjpeg-turbo (link PkgConfig::TURBOJPEG).
#pragma once

#include <turbojpeg.h>

#include "support/Pixels.h"
#include "support/TempHome.h"

namespace testsupport {
inline Pixels DecodeJpeg(const std::filesystem::path& file) {
    Pixels d;
    const std::string bytes = ReadFile(file);
    tjhandle tj = tjInitDecompress();
    int sub = 0, space = 0;
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
    // The header is read first; only when it parses is the buffer sized to width × height × 3 and
    // filled as packed RGB rows (pitch 0 means width × 3). A file that is not a JPEG gives an
    // empty 0 × 0 Pixels.
    if (tjDecompressHeader3(tj, src, static_cast<unsigned long>(bytes.size()), &d.width, &d.height, &sub, &space) == 0) {
        d.rgb.resize(static_cast<size_t>(d.width) * static_cast<size_t>(d.height) * 3);
        tjDecompress2(tj, src, static_cast<unsigned long>(bytes.size()), d.rgb.data(), d.width, 0, d.height, TJPF_RGB, 0);
    }
    tjDestroy(tj);
    return d;
}
}  // namespace testsupport
