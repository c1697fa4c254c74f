#pragma once

#include <functional>

#include "Kelvo/Theme/Environment/KBinding.hpp"
#include "Kelvo/Theme/Overlays/KPresenter.hpp"

namespace kelvo {

// One overlay while a Boolean binding is true, always under the same id; the binding turns false
// again when the overlay is dismissed or refused.
class KPresentation : public KPresenter {
    Q_OBJECT

public:
    KPresentation(QWidget* presenter, KBinding<bool> isPresented, QString title, std::function<QWidget*()> content);

    // Opens beside the presenting widget, as a popover does, instead of over the window.
    void openBesidePresenter() { besidePresenter_ = true; }

protected:
    void refresh() override;

private:
    KBinding<bool> isPresented_;
    QString title_;
    std::function<QWidget*()> content_;
    bool besidePresenter_ = false;
};

// Opens `content` (built when presented) as a sheet over the presenting widget.
KPresentation* kSheet(QWidget* presenter, KBinding<bool> isPresented, QString title, std::function<QWidget*()> content);

}  // namespace kelvo
