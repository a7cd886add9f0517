#pragma once
// The views moved to platform/media/PlaneView.h and the owned plane to GrayPlane.h; this header
// stays for the includes not moved yet.
#include "engine/motion/GrayPlane.h"
