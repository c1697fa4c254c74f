/*
 * Adapts a list of values, a label function and a binding to the index-based hooks of
 * KMenuFieldBase. The options are set at construction, while the selection is read from the
 * binding at each call, so no copy of it can go stale here.
 */
#pragma once

#include <functional>
#include <vector>

#include "Kelvo/Theme/Controls/KMenuFieldBase.hpp"

namespace kelvo {

// The kit's drop-down choice over any value with equality; the selection need not be an option.
template <class Option>
class KMenuField : public KMenuFieldBase {
public:
    KMenuField(std::vector<Option> options, std::function<QString(const Option&)> label, KBinding<Option> selection,
               QWidget* parent = nullptr)
        : KMenuFieldBase(parent), options_(std::move(options)), label_(std::move(label)), selection_(std::move(selection)) {
        // Called here and not in the base constructor, where the overrides below could not be
        // reached yet.
        build();
        selection_.onChange(this, [this] { selectionChanged(); });
    }

protected:
    int optionCount() const override { return static_cast<int>(options_.size()); }
    QString optionLabel(int index) const override { return label_(options_[static_cast<std::size_t>(index)]); }
    QString selectionLabel() const override { return label_(selection_.get()); }
    // False for each index when the selection is not an option; selectionLabel() still names it.
    bool isSelected(int index) const override { return options_[static_cast<std::size_t>(index)] == selection_.get(); }
    void choose(int index) override { selection_.set(options_[static_cast<std::size_t>(index)]); }

private:
    std::vector<Option> options_;
    std::function<QString(const Option&)> label_;
    KBinding<Option> selection_;
};

}  // namespace kelvo
