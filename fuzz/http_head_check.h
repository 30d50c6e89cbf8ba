// http_head_check.h — what the service's request-head reader must hold for any bytes (the libFuzzer target
// http_head_fuzz, and the replay of its corpus in server/tests/fuzz_corpus_test.cpp).
//
// The input's first byte picks a piece size (1 to 32); the rest are the bytes a connection sends. They are read
// whole, and again as they would arrive in pieces of that size; both readings must agree on every head they find
// (or the error that ends them), head after head as a pipelining client sends them. A head that is read holds no
// CR, LF or NUL in any name or value, no Transfer-Encoding, at most one Content-Length, no body above the cap
// and none on a method that takes none; an error is one of the statuses the reader documents.
#pragma once

#include <string>
#include <string_view>

namespace flick::fuzz {

// "" when every property holds, else what failed.
std::string check_http_head(std::string_view input);

}  // namespace flick::fuzz
