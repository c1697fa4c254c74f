#pragma once

#include <functional>

#include <QWidget>

namespace kelvo {

class KDialogHeader;

// The one stand-in for a view that has not been built yet: its title and a close button, which
// closes the overlay it stands in or, on a page, goes back. Each view still to come is reached
// through a factory whose default makes one of these.
class StandInView : public QWidget {
    Q_OBJECT

public:
    static constexpr int margin = 30;
    static constexpr int titleSize = 23;
    static constexpr QSize minimumSize{420, 160};

    // `back`, for a page: what its close button does ("返回"). Without it, on a page that is no
    // overlay, the view has no close button.
    explicit StandInView(const QString& title, std::function<void()> back = {}, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    KDialogHeader* header_;
    std::function<void()> back_;
};

}  // namespace kelvo
