// SkinReloadScreen: the empty popup shown after a skin or language choice. On its first frame it
// sends the skin reload to every screen (so the screen is dimmed while they rebuild), then
// closes itself.
#pragma once

#include <toolkit/skin/form.h>
#include <toolkit/skin/properties.h>

class SkinReloadScreen : public Form, public SkinListener {
public:
    explicit SkinReloadScreen(PropertiesImpl& properties);
    ~SkinReloadScreen() override;

    // Binds nothing.
    void reload_skin(PropertiesImpl& properties) override;
    // The element tick, the reload of every screen, then the popup closes with its transition.
    void tick(double seconds) override;
};
