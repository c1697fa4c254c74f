#pragma once

namespace kelvo {

// The cropper's own texts; its title and buttons are the editor's (`EditorTexts`).
struct CropperTexts {
    static constexpr const char* closeLabel = "取消裁切图标";
    static constexpr const char* viewportLabel = "裁切区域";
    static constexpr const char* zoomLabel = "缩放";
};

}  // namespace kelvo
