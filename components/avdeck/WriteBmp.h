// The snapshot file: one camera frame as a 24-bit bitmap (BMP) file. The frame's bottom-up rows of
// blue, green and red bytes are the file's own pixel order, so they are written as they are, each
// row padded with zero bytes to a multiple of 4.
#pragma once

#include <cstdint>
#include <string>

namespace AVDECK {

// The bytes of the file for a width x height frame: 54 + (width x 3 rounded up to 4) x height.
int64_t BmpFileSize(int width, int height);

// Writes `data` (width x height x 3 bytes, rows without padding) to `path`, replacing a file
// there: 0, or 1502 when the file cannot be created. Write errors after that are not reported.
int WriteBmp(const uint8_t* data, int width, int height, const std::string& path);

}  // namespace AVDECK
