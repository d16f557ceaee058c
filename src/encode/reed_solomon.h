// Reed-Solomon check codewords over GF(256): field polynomial 0x12D,
// primitive element 2, generator roots alpha^0 .. alpha^(a-1).
// The one GF(256) implementation of the library, shared by writer and reader.
#pragma once

#include <cstdint>

namespace kvcodeone {

// Exponent and logarithm tables; part of one call's working storage.
struct GaloisTables {
    int32_t GfExp[255];  // GfExp[i] = alpha^i
    int32_t GfLog[256];  // GfLog[GfExp[i]] = i; entry 0 unused
};

void BuildGaloisTables(GaloisTables& gf);

// Product of two field elements 0..255.
int32_t GfMultiply(const GaloisTables& gf, int32_t p, int32_t q);

// Writes the check codewords of every block of checkCase (1 to 8, versions A
// to H) behind the data capacity, interleaved block by block. Other cases
// leave the buffer untouched. buffer holds at least 2048 bytes.
void EncodeCheckBlocks(const GaloisTables& gf, uint8_t* buffer, int32_t checkCase);

// BuildGaloisTables, then EncodeCheckBlocks.
void AddCheckCodewords(GaloisTables& gf, uint8_t* buffer, int32_t checkCase);

}  // namespace kvcodeone
