// The engine library's own translation unit; its exported functions join it as they are built.
namespace quillon {
int QuillonExLibraryVersion() { return 1; }
}  // namespace quillon
