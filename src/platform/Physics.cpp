#include "platform/Physics.h"

#include "platform/GameObject.h"

namespace platform {

void physicsStep(float) {}
void physicsReset() {}
void syncBodyFromTransform(GameObject&) {}

}  // namespace platform
