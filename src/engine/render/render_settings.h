// Render settings of the loaded scene: the skybox material, the ambient light and the fog.
#pragma once

#include "engine/core/assets.h"
#include "engine/render/material.h"
#include "engine/core/math.h"

namespace fd {

// A scene file sets them in its top-level section
//     render: { skybox: materials/sky_scene.yaml, ambient: [r, g, b, a], fog: [40, 220] }
// which describes them whole: a key it leaves out takes its default. A scene without
// the section keeps what the previous one set. Game code reads and changes them at
// run time; the renderer draws with whatever they hold.
class RenderSettings {
public:
    static constexpr Color kDefaultAmbient{0.2f, 0.2f, 0.2f, 1.0f};
    // Distance fog towards the sky's horizon colour: none before `start` metres from
    // the eye, whole at `end`.
    struct Fog {
        float start = 60, end = 320;
    };

    static const AssetPtr<Material>& skybox();  // none when the scene has no sky
    static void set_skybox(AssetPtr<Material> m);
    static Color ambient_light();
    static void set_ambient_light(Color c);
    static Fog fog();
    static void set_fog(Fog f);

    static void reset();  // no sky, default ambient and fog (tests)
};

}  // namespace fd
