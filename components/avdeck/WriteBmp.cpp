/*
 * Builds the 54-byte header in memory, writes it, then adds the pixels in one block or row by row;
 * RowBytes gives the padded row length to both the writer and the size calculation.
 */
#include "components/avdeck/WriteBmp.h"

#include "components/avdeck/MediaLog.h"
#include "components/avdeck/MediaProcess.h"
#include "platform/talkbase/FileStream.h"

#include <cstring>
#include <vector>

namespace AVDECK {

namespace {

void Put16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// Low byte first, as the format requires: 0x12345678 is stored as 78 56 34 12.
void Put32(uint8_t* at, uint32_t value)
{
    Put16(at, value & 0xFFFF);
    Put16(at + 2, value >> 16);
}

int64_t RowBytes(int width)
{
    // Width 5 has 15 pixel bytes and gives 18 / 4 * 4 = 16; width 4 has 12 and stays 12.
    return (static_cast<int64_t>(width) * 3 + 3) / 4 * 4;
}

}  // namespace

int64_t BmpFileSize(int width, int height)
{
    return 54 + RowBytes(width) * height;
}

int WriteBmp(const uint8_t* data, int width, int height, const std::string& path)
{
    talk_base::FileStream stream;
    int error = 0;
    if (!stream.Open(path, "wb", &error)) {
        MEDIA_LOG_ERROR("WriteBmp", "Open File Error: %d", error);
        return kMediaFileOpen;
    }
    const int64_t row = RowBytes(width);
    const uint32_t imageSize = static_cast<uint32_t>(row * height);
    // Fields not set below stay zero, among them the compression field, where 0 means
    // uncompressed.
    uint8_t header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    Put32(header + 2, 54 + imageSize);
    Put32(header + 10, 54);
    Put32(header + 14, 40);
    Put32(header + 18, static_cast<uint32_t>(width));
    // A positive height tells readers that the bottom row comes first.
    Put32(header + 22, static_cast<uint32_t>(height));
    Put16(header + 26, 1);
    Put16(header + 28, 24);
    Put32(header + 34, imageSize);
    stream.WriteAll(header, sizeof header, nullptr, nullptr);
    const size_t pixels = static_cast<size_t>(width) * 3;
    // True when the width is a multiple of 4, such as 640 with 1920 bytes a row.
    if (static_cast<int64_t>(pixels) == row) {
        stream.WriteAll(data, pixels * height, nullptr, nullptr);
    } else {
        // One buffer serves every row: the copy covers the pixel bytes alone, so the padding stays
        // zero.
        std::vector<uint8_t> padded(static_cast<size_t>(row), 0);
        for (int y = 0; y < height; ++y) {
            std::memcpy(padded.data(), data + pixels * y, pixels);
            stream.WriteAll(padded.data(), padded.size(), nullptr, nullptr);
        }
    }
    stream.Close();
    return 0;
}

}  // namespace AVDECK
