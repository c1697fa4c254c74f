/*
 * Answers a request to quit from the facts the caller passes and the four public flags. Nothing
 * here clears a flag, so a flag once set counts in every later decision until its owner resets it.
 */
#include "Kelvo/Services/Shell/AppTermination.hpp"

namespace kelvo {

AppTermination& AppTermination::shared() {
    static AppTermination instance;
    return instance;
}

bool AppTermination::keepsRunningOnQuit(UserDefaults& defaults) {
    const std::optional<DefaultsValue> stored = defaults.object("keepInMenuBarOnQuit");
    const bool* flag = stored ? stored->as<bool>() : nullptr;
    return flag ? *flag : true;
}

bool AppTermination::isSystemQuit(QuitSource source) {
    return source == QuitSource::terminationSignal || source == QuitSource::shutdown || source == QuitSource::sessionEnd;
}

AppTermination::Reply AppTermination::decide(const Facts& facts, UserDefaults& defaults) const {
    const bool noFlag = !explicitQuitRequested && !installingUpdate && !updateOnQuitPending && !recoveryPending;
    if (facts.servicesStarted && !facts.requiresRestart && noFlag && !isSystemQuit(facts.source) &&
        facts.trayItemShown && keepsRunningOnQuit(defaults))
        return Reply::cancel;
    // terminateLater is left for a ready application with the widget group and no restart due; any
    // one of these missing ends the run at once.
    if (!facts.ready || facts.requiresRestart) return Reply::terminateNow;
    return facts.hasWidgetAppGroup ? Reply::terminateLater : Reply::terminateNow;
}

}  // namespace kelvo
