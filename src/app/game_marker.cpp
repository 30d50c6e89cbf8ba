// Keeps the game library non-empty while subsystems are being added.
namespace flick {
[[maybe_unused]] static const int kGameLibraryMarker = 0;
}
