#pragma once

namespace kelvo {

// Whether a tray item is on screen now, so that returning to the tray leaves a way back.
class TrayPresence {
public:
    virtual ~TrayPresence() = default;
    virtual bool isTrayItemShown() const = 0;
};

// Until the tray item exists, and on desktops that show none.
class NoTrayItem : public TrayPresence {
public:
    bool isTrayItemShown() const override { return false; }
};

}  // namespace kelvo
