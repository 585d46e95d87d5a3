// One step of the plug-in's registration, or of a definition, made by
// itself: a step that throws is left undone and the next one is still made,
// as the host's own refusal of a step stops none of the others.
#pragma once

template <typename Step> void MakeStep(Step step) noexcept {
    try {
        step();
    } catch (...) {
        // Nothing may reach the host; the host shows what was made.
    }
}
