// url_reference.h — an address written in a downloaded document, resolved against the document's
// own address, so that content can name its pictures wherever it is served from.
//
//   resolve_reference("http://h:8/sheets/x?id=1", "/files/p/data")  == "http://h:8/files/p/data"
//   resolve_reference("http://h:8/sheets/x?id=1", "p/data")         == "http://h:8/sheets/p/data"
//   resolve_reference("http://h:8/sheets/x", "//cdn.example/p")     == "http://cdn.example/p"
//   resolve_reference("http://h:8/sheets/x", "https://a.example/p") == "https://a.example/p"
#pragma once

#include <string>
#include <string_view>

namespace flick {

// The origin the game's in-process services answer (the leaderboard, the promotion content): no
// request to it leaves the process, and no browser can reach it.
inline constexpr std::string_view kEmbeddedOrigin = "http://services.embedded.invalid";

// A reference with a scheme ("https:", "market:") is returned as it is; "//AUTHORITY/..." takes the
// base's scheme, "/PATH" the base's origin (scheme and authority), any other text the base's folder
// (the base up to the last "/" of its path). Dot segments are kept as written (the downloads refuse
// nothing for them, and a server resolves them within its own origin). An empty reference is
// returned empty; a base without a scheme and authority leaves the reference as it is.
std::string resolve_reference(std::string_view base, std::string_view reference);

}  // namespace flick
