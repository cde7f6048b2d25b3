#pragma once

#include "ui/assets/Assets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zelv
{
// STAND-IN until the credits overlay lands: the full-window layer the title
// click fades in, holding its panel sprite and the editor's drawing scale.
// It paints nothing and takes no clicks yet.
class CreditsOverlay : public juce::Component
{
public:
    CreditsOverlay() { setInterceptsMouseClicks (false, false); }

    const Sprite* panel = nullptr; // the store's "credits_pannello", not owned
    std::function<float()> scale; // editor width / 5700
    juce::Image cachedPanel;
};
} // namespace zelv
