// The two-dimensional weights of the 7/4 and 9/4 enlarging kernels, whose cells are not the
// products of one-dimensional phases. One string per output row of a block, its cells separated
// by '|'; a term is the weight in quarters, the source column within the block (a, b, ...; e is the
// first column of the next block) and the source row (0 to 3; 4 is the first row of the next
// block): "3b1 1c1" is (3 x pixel (b, 1) + 1 x pixel (c, 1)) / 4.
#pragma once

// clang-format off
inline constexpr const char* kUpscale7of4Rows[7] = {
    "4a0 | 2a0 2b0 | 3b0 1c0 | 1b0 3c0 | 3c0 1d0 | 1c0 3d0 | 2d0 2e0",
    "2a0 2a1 | 1a0 1b0 1a1 1b1 | 2b0 2b1 | 2c0 2c1 | 2c0 2c1 | 2d0 2d1 | 1d0 1e0 1d1 1e1",
    "3a1 1a2 | 2a1 2b1 | 2b1 1c1 1b2 | 2b1 2c1 | 2c1 2d1 | 1c1 2d1 1d2 | 2d1 2e1",
    "1a1 3a2 | 2a2 2b2 | 2b1 2b2 | 1c1 1b2 2c2 | 1c1 2c2 1d2 | 2d1 2d2 | 2d2 2e2",
    "3a2 1a3 | 2a2 2b2 | 2b2 2b3 | 1b2 2c2 1c3 | 2c2 1d2 1c3 | 2d2 2d3 | 2d2 2e2",
    "1a2 3a3 | 2a3 2b3 | 1b2 2b3 1c3 | 2b3 2c3 | 2c3 2d3 | 1d2 1c3 2d3 | 2d3 2e3",
    "2a3 2a4 | 1a3 1b3 1a4 1b4 | 2b3 2b4 | 2c3 2c4 | 2c3 2c4 | 2d3 2d4 | 1d3 1e3 1d4 1e4",
};

inline constexpr const char* kUpscale9of4Rows[9] = {
    "4a0 | 2a0 2b0 | 4b0 | 3b0 1c0 | 1b0 3c0 | 3c0 1d0 | 1c0 3d0 | 4d0 | 2d0 2e0",
    "2a0 2a1 | 1a0 1b0 1a1 1b1 | 1a0 2b0 1b1 | 2b0 2b1 | 2c0 2c1 | 2c0 2c1 | 2d0 2d1 | 2d0 1e0 1d1 | 1d0 1e0 1d1 1e1",
    "4a1 | 1a0 2a1 1b1 | 1b0 1a1 2b1 | 3b1 1c1 | 1c0 1b1 2c1 | 1c0 2c1 1d1 | 1c1 3d1 | 1d0 2d1 1e1 | 1e0 1d1 2e1",
    "3a1 1a2 | 2a1 2b1 | 3b1 1b2 | 2b1 1c1 1b2 | 1b1 2c1 1c2 | 2c1 1d1 1c2 | 1c1 2d1 1d2 | 3d1 1d2 | 2d1 2e1",
    "1a1 3a2 | 2a2 2b2 | 1b1 1a2 2b2 | 1b1 2b2 1c2 | 1c1 1b2 2c2 | 1c1 2c2 1d2 | 1d1 1c2 2d2 | 1d1 2d2 1e2 | 2d2 2e2",
    "3a2 1a3 | 2a2 2b2 | 1a2 2b2 1b3 | 2b2 1c2 1b3 | 1b2 2c2 1c3 | 2c2 1d2 1c3 | 1c2 2d2 1d3 | 2d2 1e2 1d3 | 2d2 2e2",
    "1a2 3a3 | 2a3 2b3 | 1b2 3b3 | 1b2 2b3 1c3 | 1c2 1b3 2c3 | 1c2 2c3 1d3 | 1d2 1c3 2d3 | 1d2 3d3 | 2d3 2e3",
    "4a3 | 2a3 1b3 1a4 | 1a3 2b3 1b4 | 3b3 1c3 | 1b3 2c3 1c4 | 2c3 1d3 1c4 | 1c3 3d3 | 2d3 1e3 1d4 | 1d3 2e3 1e4",
    "2a3 2a4 | 1a3 1b3 1a4 1b4 | 1b3 1a4 2b4 | 2b3 2b4 | 2c3 2c4 | 2c3 2c4 | 2d3 2d4 | 1d3 2d4 1e4 | 1d3 1e3 1d4 1e4",
};
// clang-format on
