// The gallery duration slider of the node editor: shown while the gallery
// sequence runs, it shows the step duration and sets it when dragged.
#include <algorithm>

#include "graph/RKboxgroup.h"

void RKboxgroup::drawGalleryDurationSlider() {
    if (!gallery.galleryOn) return;
    if (!galleryDurationSlider.pressed) {
        const float ms = std::clamp(gallery.galleryDurationMs, 0.0f, galleryDurationParam.rangeMax);
        galleryDurationParam.value = ms;
        galleryDurationParam.floatLerpValue = ms;
    }
    galleryDurationSlider.enabled = true;
    galleryDurationSlider.draw();
    gallery.galleryDurationMs = std::clamp(galleryDurationParam.value, 0.0f, galleryDurationParam.rangeMax);
}
