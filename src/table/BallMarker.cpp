/*
 * Writes a formatted number into a text widget, or does nothing without one.
 */
#include "table/BallMarker.h"

#include "platform/Format.h"
#include "platform/GameObject.h"
#include "platform/Widgets.h"

void BallMarker::setValue(float val) {
    if (!myText) return;
    if (auto t = myText->get<platform::Text>()) t->text = platform::format::real(val);
}
