#pragma once

#include "Kelvo/Services/Shell/MainWindowController.hpp"
#include "Kelvo/Services/Shell/OverlayWindows.hpp"

namespace kelvo {

class KOverlayHost;

// The overlay host's stack as the window controller sees it. Lives as long as the host.
class KOverlayWindowsAdapter : public OverlayWindows {
    Q_OBJECT

public:
    KOverlayWindowsAdapter(KOverlayHost& host, MainWindowController& controller);

    void showWindows() override;
    void hideWindows() override;
    int entryCount() const override;
    void closeTop() override;

private:
    KOverlayHost& host_;
};

}  // namespace kelvo
