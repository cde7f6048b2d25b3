/*
 * Handles input and painting for the credits layer. currentScale turns a missing, non-finite or
 * non-positive scale into 0, which isOverLink and paint treat as nothing to hit or draw. Clicks
 * are mapped to canvas units and tested against the logo and address areas, and paint keeps the
 * panel resampled to its drawn physical size.
 */
#include "ui/editor/CreditsOverlay.h"
#include "ui/assets/PixelRounding.h"
#include "ui/assets/ScaledSprites.h"
#include "ui/editor/EditorGeometry.h"
#include "ui/editor/EditorTables.h"

#include <cmath>

namespace zelv
{
namespace
{
constexpr int fadeOutMs = 180;
const juce::Colour veil { 0x8c000000 };
} // namespace

// The overlay takes clicks itself and passes none to its children.
CreditsOverlay::CreditsOverlay() { setInterceptsMouseClicks (true, false); }

CreditsOverlay::~CreditsOverlay() = default;

float CreditsOverlay::currentScale() const
{
    const float s = scale ? scale() : 0.0f;
    return std::isfinite (s) && s > 0.0f ? s : 0.0f;
}

bool CreditsOverlay::isOverLink (juce::Point<float> position) const
{
    const float s = currentScale();
    if (s <= 0.0f)
        return false;
    // Dividing by the scale gives canvas units, the units of the logo and address areas.
    const auto p = position / s;
    return geometry::contains (creditsLogoArea, p) || geometry::contains (creditsUrlArea, p);
}

void CreditsOverlay::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (isOverLink (e.position) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void CreditsOverlay::mouseDown (const juce::MouseEvent& e)
{
    if (isOverLink (e.position))
    {
        if (openLink)
            openLink();
        return;
    }
    juce::Desktop::getInstance().getAnimator().fadeOut (this, fadeOutMs);
}

void CreditsOverlay::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}

void CreditsOverlay::mouseMagnify (const juce::MouseEvent&, float) {}

void CreditsOverlay::paint (juce::Graphics& g)
{
    g.fillAll (veil);

    const float s = currentScale();
    if (panel == nullptr || s <= 0.0f || ! panel->image.isValid())
        return;

    const juce::Rectangle<float> target { panel->x * s, panel->y * s, panel->w * s, panel->h * s };
    const float d = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Sizes are in physical pixels: a panel 1000 wide at scale 0.2 on a display with factor 2 is
    // resampled to 400 pixels and drawn into a 200-unit target.
    const int w = juce::jmax (1, roundHalfEven (panel->w * s * d));
    const int h = juce::jmax (1, roundHalfEven (panel->h * s * d));

    // Resampled only when the drawn size changes (a resize, another display).
    if (! cachedPanel.isValid() || cachedPanel.getWidth() != w || cachedPanel.getHeight() != h)
        cachedPanel = resampleByArea (panel->image, w, h);
    if (! cachedPanel.isValid())
        return;

    g.setOpacity (1.0f);
    g.drawImage (cachedPanel, target);
}
} // namespace zelv
