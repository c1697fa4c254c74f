#pragma once

namespace kelvo {

// The tray panel's fixed texts.
struct MenuBarTexts {
    MenuBarTexts() = delete;

    // Shown while the tray item has nothing of its own to show.
    static constexpr const char* fallbackLabel = "Kelvo";
    static constexpr const char* openWindowButton = "打开主窗口";
    static constexpr const char* quitButton = "完全退出Kelvo";
};

}  // namespace kelvo
