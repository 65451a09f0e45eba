// The CRC-32 of PNG chunks and zlib (polynomial 0xEDB88320, reflected), for tests and fuzz targets
// that forge PNG files and must give their chunks valid checksums.
#pragma once

#include <cstddef>
#include <cstdint>

namespace stage::test {

inline uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

}  // namespace stage::test
