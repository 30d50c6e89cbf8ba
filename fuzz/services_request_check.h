// services_request_check.h — the service's dispatcher on arbitrary requests, shared by the fuzz target and the
// test that replays its corpus.
//
// The bytes are a script of requests, separated by lines "===": each one a line "METHOD PATH", header lines
// "Name: value", an empty line and the body. "$TOKEN" anywhere in a header or body stands for the token of the
// last successful sign-in, so that the fuzzer reaches the signed-in routes. The requests go to one dispatcher on
// an in-memory SQLite store with the submission limit on and a clock that moves 7 s per request, and every
// answer is checked:
//   - its status is one the API documents (never 5xx), its body a JSON object, with "error" unless 200;
//   - a body above 4 KiB is 413;
//   - an accepted score lies in its board's range, its rank is from 1, and reading the entry back gives the
//     same best and rank; a best never goes down;
//   - a sign-in gives a 64-hex-digit token.
#pragma once

#include <string>
#include <string_view>

namespace flick::fuzz {

// "" when every property holds, otherwise what broke.
std::string check_services_requests(std::string_view bytes);

}  // namespace flick::fuzz
