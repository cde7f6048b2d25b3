#include "voice/DistortionADAA.h"
