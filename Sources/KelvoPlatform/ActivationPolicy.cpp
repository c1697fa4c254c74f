/*
 * Holds the current presentation mode and signals when it changes.
 */
#include "KelvoPlatform/ActivationPolicy.hpp"

namespace kelvo {

ActivationPolicy::ActivationPolicy(Kind initial, QObject* parent) : QObject(parent), current_(initial) {}

ActivationPolicy& ActivationPolicy::shared() {
    static ActivationPolicy* const policy = new ActivationPolicy;
    return *policy;
}

void ActivationPolicy::set(Kind kind) {
    // Setting the same kind again emits nothing; otherwise slots already see the new value.
    if (kind == current_) return;
    current_ = kind;
    emit changed();
}

}  // namespace kelvo
