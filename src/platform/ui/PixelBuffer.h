#pragma once
#include <cstdint>
#include <vector>

namespace engine::ui {

// Pixels that the UI draws from (a sprite atlas, the glyph atlas), kept on the CPU so
// layout and tests work without a window. The renderer uploads them and re-uploads the
// rows that changed since (version and dirty rows tell it what).
struct PixelBuffer {
  static uint64_t NextId() {
    static uint64_t last = 0;
    return ++last;
  }
  uint64_t id = NextId();  // tells the renderer's uploaded copies apart
  int width = 0;
  int height = 0;
  int channels = 4;             // 4 = RGBA, 1 = coverage (drawn as white with that alpha)
  std::vector<uint8_t> pixels;  // rows from the top
  uint64_t version = 1;         // grows with every change
  bool fullUpload = true;       // the whole image changed (size or everything)
  int dirtyMinRow = 0;          // rows changed since the last upload
  int dirtyMaxRow = 0;

  void MarkRowsChanged(int firstRow, int endRow) {
    if (dirtyMinRow == dirtyMaxRow) {
      dirtyMinRow = firstRow;
      dirtyMaxRow = endRow;
    } else {
      dirtyMinRow = dirtyMinRow < firstRow ? dirtyMinRow : firstRow;
      dirtyMaxRow = dirtyMaxRow > endRow ? dirtyMaxRow : endRow;
    }
    ++version;
  }
  void MarkAllChanged() {
    fullUpload = true;
    ++version;
  }
  void ClearDirty() {
    fullUpload = false;
    dirtyMinRow = dirtyMaxRow = 0;
  }
};

}  // namespace engine::ui
