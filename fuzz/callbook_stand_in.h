#pragma once
// A stand-in for the outside callbook libraries, for the callbook harness: one shared object
// with the entry points of all five, each giving the answer the harness set last.
#include <cstddef>

extern "C" {
// The bytes every entry point writes into its result buffer (at most the buffer's 4096 bytes)
// and the code it returns (for QRZSearch the count of bytes, for the checks their status).
void KorvalFuzzCallbookAnswer(const char* bytes, std::size_t size, int code);
using TKorvalFuzzCallbookAnswer = void (*)(const char*, std::size_t, int);
}
